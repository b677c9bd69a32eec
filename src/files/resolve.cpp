// Resolving member paths through the containers they name, and listing siblings.
#include "files/resolve.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tavrik::files
{

namespace fs = std::filesystem;

namespace
{

// A file a path may start with: a regular file, or a FIFO, read as a stream.
bool isfile(const std::string& path)
{
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    return fs::is_regular_file(st) || fs::is_fifo(st);
}

// Where the longest prefix of `path` that is a file ends, the whole path first; 0: none.
std::size_t diskprefix(const std::string& path)
{
    std::size_t cut = path.size();
    while (cut > 0 && !isfile(path.substr(0, cut))) {
        cut = path.rfind('/', cut - 1);
        if (cut == std::string::npos) cut = 0;
    }
    return cut;
}

std::string join(const std::vector<std::string>& parts, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t k = from; k < to; ++k)
        out += (k > from ? "/" : "") + parts[k];
    return out;
}

// The entry `name` names: its path, or for an archive its number.
const entry* findentry(const container& c, const std::string& name)
{
    for (const entry& e : c.entries)
        if (ispath(c.folders, e.folder, e.name, name)) return &e;
    if (c.rom || name.empty() || name.size() > 5 ||
        !std::all_of(name.begin(), name.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) ||
        (name.size() > 1 && name[0] == '0'))
        return nullptr;
    for (const entry& e : c.entries)
        if (std::to_string(e.number) == name) return &e;
    return nullptr;
}

// The first parts of `parts` that name no folder or entry of `c`, for the message.
std::string missingpart(const container& c, const std::vector<std::string>& parts)
{
    std::size_t k = 0;
    auto isfolder = [&](const std::string& path) {
        for (std::uint32_t f = 1; f < c.folders.size(); ++f)
            if (ispath(c.folders, c.folders[f].parent, c.folders[f].name, path)) return true;
        return false;
    };
    while (k + 1 < parts.size() && isfolder(join(parts, 0, k + 1)))
        ++k;
    return join(parts, 0, k + 1);
}

} // namespace

core::result<resolved> resolve(const std::string& path, std::vector<resolved>* way)
{
    using core::failure;
    if (way) way->clear();
    resolved r;
    r.path = path;
    const std::size_t cut = diskprefix(path);
    if (cut == 0) {
        // something that is no file (a folder, a device), or nothing
        std::error_code ec;
        if (core::result<region> what = openfile(path); !what && fs::exists(path, ec))
            return what.error();
        return failure("no such file");
    }
    std::string current = path.substr(0, cut);
    core::result<region> bytes = openfile(current);
    if (!bytes) return failure(current + ": " + bytes.error().text);
    core::result<fileinfo> f = peekfile(*bytes);
    if (!f) return failure(current + ": " + f.error().text);
    r.file = *f;
    r.parent = fs::path(current).parent_path().string();
    std::vector<std::string> parts;
    for (std::size_t at = cut; at < path.size();) {
        std::size_t next = std::min(path.find('/', at + 1), path.size());
        if (next > at + 1) parts.push_back(path.substr(at + 1, next - at - 1));
        at = next;
    }
    std::uint64_t alive = 0; // bytes decompressed of the containers on the way
    while (!parts.empty()) {
        if (r.file.form != stored::plain && r.file.size > maxunpacked - alive)
            return failure(current + ": " + pastunpacked);
        if (r.file.form != stored::plain) alive += r.file.size;
        core::result<container> c = opencontainer(r.file);
        if (!c) return failure(current + ": " + c.error().text);
        auto in = std::make_shared<const container>(std::move(*c));
        const entry* e = nullptr;
        std::size_t used = parts.size();
        for (; used > 0 && !(e = findentry(*in, join(parts, 0, used))); --used) {
        }
        if (!e) return failure(current + " has no '" + missingpart(*in, parts) + "'");
        const std::string name = join(parts, 0, used);
        if (way) {
            way->push_back(r);
            way->back().path = current;
        }
        r.parent = current;
        current += "/" + name;
        if (e->damage) return failure(current + ": " + e->damage->text);
        f = peekfile(e->bytes);
        if (!f) return failure(current + ": " + f.error().text);
        r.file = *f;
        r.in = in;
        r.index = static_cast<std::size_t>(e - in->entries.data());
        parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(used));
    }
    settle(r.file);
    return r;
}

std::string fileondisk(const std::string& path)
{
    return path.substr(0, diskprefix(path));
}

bool memberpath(const std::string& path)
{
    std::error_code ec;
    if (fs::exists(path, ec)) return false;
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        if (isfile(path.substr(0, slash))) return true;
    return false;
}

std::vector<resolved> siblings(const resolved& r)
{
    std::vector<resolved> out;
    if (r.in) {
        const std::uint32_t folder = r.in->entries[r.index].folder;
        for (std::size_t k = 0; k < r.in->entries.size(); ++k) {
            const entry& e = r.in->entries[k];
            if (k == r.index || e.damage || e.folder != folder) continue;
            if (core::result<fileinfo> f = peekfile(e.bytes))
                out.push_back({r.parent + "/" + pathof(*r.in, e), *f, r.parent, r.in, k});
        }
        return out;
    }
    std::error_code ec;
    const fs::path self = fs::path(r.path).filename();
    std::vector<fs::path> files;
    for (const auto& d : fs::directory_iterator(r.parent.empty() ? "." : r.parent, ec))
        if (d.is_regular_file(ec) && d.path().filename() != self) files.push_back(d.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        const std::string path = r.parent.empty() ? p.filename().string() : p.string();
        std::uint64_t size = fs::file_size(p, ec);
        if (ec) continue;
        if (core::result<fileinfo> f = peekfile(fileregion(path, size)))
            out.push_back({path, *f, r.parent, nullptr, 0});
    }
    return out;
}

} // namespace tavrik::files
