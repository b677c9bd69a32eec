// Resolving member paths through the containers they name, and listing siblings.
#include "files/resolve.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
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

// The folder part of a member path: all before its last '/'; "" for none.
std::string folderof(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string join(const std::vector<std::string>& parts, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t k = from; k < to; ++k)
        out += (k > from ? "/" : "") + parts[k];
    return out;
}

bool isnumber(const std::string& name)
{
    return !name.empty() && name.size() <= 5 &&
           std::all_of(name.begin(), name.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) &&
           (name.size() == 1 || name[0] != '0');
}

// Whether `given` is `name` as an output file name shows it: the same bytes, or '_' where the
// name has a byte a file name may not hold.
bool namematches(std::string_view given, std::string_view name)
{
    if (given.size() != name.size() || name.empty()) return false;
    for (std::size_t k = 0; k < name.size(); ++k)
        if (given[k] != name[k] && given[k] != '_') return false;
    return true;
}

// The first model's name of a model file entry; "" for another entry or one that cannot be read.
std::string modelnameof(const entry& e)
{
    if (e.damage) return "";
    core::result<fileinfo> f = peekfile(e.bytes);
    if (!f || f->what != kind::model) return "";
    core::result<buffer> bytes = loadfile(*f);
    return bytes ? firstmodelname(*bytes) : "";
}

// Whether entry `e` is a member known only by its number.
bool numbered(const container& c, const entry& e)
{
    return !c.rom && e.folder == 0 && e.name == std::to_string(e.number);
}

// How a member path's user names `e`: its number and model name for a numbered member
// ("13_wifi_post"), else its path.
std::string shownname(const container& c, const entry& e)
{
    const std::string model = numbered(c, e) ? modelnameof(e) : "";
    return model.empty() ? pathof(c, e) : e.name + "_" + model;
}

// The folder of `c` whose path is `path` ("" the root); none when it has none.
std::optional<std::uint32_t> folderat(const container& c, const std::string& path)
{
    if (path.empty()) return 0;
    for (std::uint32_t f = 1; f < c.folders.size(); ++f)
        if (ispath(c.folders, c.folders[f].parent, c.folders[f].name, path)) return f;
    return std::nullopt;
}

// What `name` names in `c`: none, one entry, or several (an ambiguous name).
struct lookup {
    std::vector<const entry*> found;
    const char* what = "members"; // the several, in the line
};

// The entry `name` names: its path; for an archive its number, or the number and model name
// that exported files are named by ("13_wifi_post"); else the one entry of its folder whose path
// without extension is the name (of several, the one model file among them), or whose first
// model has that name.
lookup findentry(const container& c, const std::string& name)
{
    for (const entry& e : c.entries)
        if (ispath(c.folders, e.folder, e.name, name)) return {{&e}};
    if (!c.rom && isnumber(name))
        for (const entry& e : c.entries)
            if (std::to_string(e.number) == name) return {{&e}};
    const std::size_t underscore = name.find('_');
    if (!c.rom && underscore != std::string::npos && isnumber(name.substr(0, underscore)))
        for (const entry& e : c.entries)
            if (std::to_string(e.number) == name.substr(0, underscore) &&
                namematches(name.substr(underscore + 1), modelnameof(e)))
                return {{&e}};
    const std::optional<std::uint32_t> folder = folderat(c, folderof(name));
    if (!folder) return {};
    const std::string last = name.substr(name.rfind('/') + 1);
    lookup stems, modelstems, models;
    models.what = modelstems.what = "model files";
    for (const entry& e : c.entries) {
        if (e.folder != *folder || e.damage) continue;
        const std::size_t dot = e.name.rfind('.');
        const std::string model = modelnameof(e);
        if (dot != std::string::npos && dot > 0 && e.name.substr(0, dot) == last) {
            stems.found.push_back(&e);
            if (!model.empty()) modelstems.found.push_back(&e);
        } else if (namematches(last, model)) {
            models.found.push_back(&e);
        }
    }
    // a name shared by a model file and its texture file names the model file
    if (stems.found.size() > 1 && modelstems.found.size() == 1) return modelstems;
    return stems.found.empty() ? models : stems;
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

// Why `c` has no member `missing`, with the members near it: "has no member 13x; members 0 to
// 207", or for named entries up to five entries and folders of the folder it is in, those
// sharing more of its start first.
std::string nomember(const container& c, const std::string& missing)
{
    std::string text = "has no member " + missing;
    if (c.entries.empty()) return text + "; it has none";
    if (std::all_of(c.entries.begin(), c.entries.end(),
                    [&](const entry& e) { return numbered(c, e); })) {
        const auto [low, high] =
            std::minmax_element(c.entries.begin(), c.entries.end(),
                                [](const entry& a, const entry& b) { return a.number < b.number; });
        return text + (low == high ? "; its one member is " + std::to_string(low->number)
                                   : "; members " + std::to_string(low->number) + " to " +
                                         std::to_string(high->number));
    }
    // the entries and folders of the folder it would be in
    const std::optional<std::uint32_t> folder = folderat(c, folderof(missing));
    std::vector<std::pair<std::size_t, std::string>> near;
    const auto add = [&](const std::string& path, const char* end) {
        const std::size_t common =
            std::mismatch(path.begin(), path.end(), missing.begin(), missing.end()).first -
            path.begin();
        near.emplace_back(common, path + end);
    };
    for (std::uint32_t f = 1; folder && f < c.folders.size(); ++f)
        if (c.folders[f].parent == *folder) add(folderpath(c.folders, f), "/");
    for (const entry& e : c.entries)
        if (folder && e.folder == *folder) add(pathof(c, e), "");
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t k = 0; k < near.size() && k < 5; ++k)
        text += (k ? ", " : "; near it: ") + near[k].second;
    if (near.size() > 5) text += " and " + std::to_string(near.size() - 5) + " more";
    return text;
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
    // an error about the part of the path read last
    const auto at = [&](std::string text) {
        return core::diagnostic{core::severity::error, current, {}, std::move(text)};
    };
    core::result<region> bytes = openfile(current);
    if (!bytes) return at(bytes.error().text);
    core::result<fileinfo> f = peekfile(*bytes);
    if (!f) return at(f.error().text);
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
            return at(pastunpacked);
        if (r.file.form != stored::plain) alive += r.file.size;
        core::result<container> c = opencontainer(r.file);
        if (!c) return at(c.error().text);
        auto in = std::make_shared<const container>(std::move(*c));
        lookup found;
        std::size_t used = parts.size();
        for (; used > 0 && (found = findentry(*in, join(parts, 0, used))).found.empty(); --used) {
        }
        if (found.found.empty()) return at(nomember(*in, missingpart(*in, parts)));
        if (found.found.size() > 1) {
            std::string text = "has " + std::to_string(found.found.size()) + " " + found.what +
                               " named " + join(parts, 0, used) + ": ";
            for (std::size_t k = 0; k < found.found.size(); ++k)
                text += (k ? ", " : "") + shownname(*in, *found.found[k]);
            return at(text);
        }
        const entry* e = found.found[0];
        const std::string name = join(parts, 0, used);
        if (way) {
            way->push_back(r);
            way->back().path = current;
        }
        r.parent = current;
        current += "/" + name;
        if (e->damage) return at(e->damage->text);
        f = peekfile(e->bytes);
        if (!f) return at(f.error().text);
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
    // The search starts at 1 so that the slash of an absolute path does not give an empty prefix.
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
