// tavrik-files' listing: one line per DS 3D file and archive, extraction to mirrored paths with
// no name written twice, one line per failure.
#include "programs/files/listing.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/printable.h"
#include "files/resolve.h"
#include "programs/shared/report.h"

namespace tavrik::programs
{

using namespace files;
using core::printable;
namespace fs = std::filesystem;

namespace
{

// A name fit for a file name: bytes other than letters, digits, '.', '-' and '_' made '_',
// and no part that is "", "." or "..".
std::string safename(const std::string& name)
{
    std::string out;
    for (char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        out += keep ? c : '_';
    }
    if (out.empty() || out == "." || out == "..") std::replace(out.begin(), out.end(), '.', '_');
    return out.empty() ? "_" : out;
}

// The name without its extension.
std::string stemof(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::vector<std::string> splitpath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t next = std::min(path.find('/', at), path.size());
        if (next > at) parts.push_back(path.substr(at, next - at));
        at = next + 1;
    }
    return parts;
}

bool write(const std::string& target, const buffer& bytes, std::string& error)
{
    std::error_code ec;
    fs::create_directories(fs::path(target).parent_path(), ec);
    std::FILE* f = std::fopen(target.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) error = "cannot write " + target;
    return ok;
}

} // namespace

void listing::fail(const std::string& path, const std::string& what)
{
    reporter{"tavrik-files"}.report({core::severity::error, path, {}, what});
    ++failures;
}

// Lists one file and writes it out when it is a DS 3D file. `out` is its output path
// without extension; `numbered`: its name is an archive member's number.
void listing::list(const fileinfo& f, const std::string& path, const std::string& out,
                   bool numbered)
{
    if (!isds(f.what) && f.what != kind::archive && !all) return;
    std::string line = std::string(kindname(f.what)) + " " + std::to_string(f.size) + " " +
                       storedname(f.form) + " " + printable(path);
    nlohmann::ordered_json entry = {{"kind", kindname(f.what)},
                                    {"bytes", f.size},
                                    {"stored", storedname(f.form)},
                                    {"path", path},
                                    {"written", nullptr}};
    if (!extract.empty() && isds(f.what)) {
        std::string error;
        std::optional<buffer> bytes = loadfile(f, error);
        if (!bytes) return fail(path, error);
        std::string name = out;
        if (numbered && f.what == kind::model) {
            std::string model = firstmodelname(*bytes);
            if (!model.empty()) name += "_" + safename(model);
        }
        const std::string ext = kindextension(f.what);
        std::string target = name + ext;
        for (int k = 2; written.count(target); ++k)
            target = name + "-" + std::to_string(k) + ext;
        written.insert(target);
        if (target != name + ext) line += " (written as " + printable(target) + ")";
        if (!write(target, *bytes, error)) return fail(path, error);
        entry["written"] = target;
    }
    if (json)
        files.push_back(std::move(entry));
    else
        std::printf("%s\n", line.c_str());
}

// Lists the members of a container at `path`, written under the folder `out`.
void listing::walkcontainer(const container& c, const std::string& path, const std::string& out)
{
    std::vector<problem> problems;
    walk(
        c,
        [&](const item& it) {
            std::vector<std::string> parts = splitpath(it.path);
            std::string target = out;
            for (std::size_t k = 0; k + 1 < parts.size(); ++k)
                target += "/" + safename(parts[k]);
            const std::string& last = parts.empty() ? it.path : parts.back();
            target += "/" + safename(it.numbered ? last : stemof(last));
            list(it.file, path + "/" + it.path, target, it.numbered);
        },
        problems);
    for (const problem& p : problems)
        fail(p.path.empty() ? path : path + "/" + p.path, p.text);
}

// A file at `path`: a ROM image or archive is walked (and an archive listed unless
// `given`), anything else listed. `out` is its output path without extension.
void listing::file(const fileinfo& f, const std::string& path, const std::string& out, bool given,
                   bool numbered)
{
    std::string error;
    if (f.what == kind::archive) {
        if (!given) list(f, path, out, numbered);
        std::optional<region> bytes = unpackfile(f, error);
        std::optional<container> c;
        if (bytes) c = readarchive(*bytes, error);
        if (!c) return fail(path, error);
        return walkcontainer(*c, path, out);
    }
    if (f.what == kind::other) {
        std::optional<container> c = readrom(f.bytes, error);
        if (c) return walkcontainer(*c, path, out);
        if (!error.empty()) return fail(path, error);
    }
    list(f, path, out, numbered);
}

// Every file of a folder and its folders, in name order.
void listing::folder(const std::string& path, const std::string& out)
{
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (const auto& d : fs::directory_iterator(path, ec))
        entries.push_back(d);
    if (ec) return fail(path, ec.message());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    for (const fs::directory_entry& d : entries) {
        const std::string name = d.path().filename().string();
        const std::string sub = path + (path.ends_with('/') ? "" : "/") + name;
        if (d.is_directory(ec)) {
            if (!d.is_symlink(ec)) folder(sub, out + "/" + safename(name));
            continue;
        }
        if (!d.is_regular_file(ec)) continue;
        std::string error;
        std::optional<region> r = openfile(sub, error);
        std::optional<fileinfo> f;
        if (r) f = peekfile(*r, error);
        if (!f) {
            fail(sub, error);
            continue;
        }
        file(*f, sub, out + "/" + safename(stemof(name)), false, false);
    }
}

void listing::argument(const std::string& path)
{
    std::error_code ec;
    std::string top = fs::path(path).lexically_normal().filename().string();
    if (top.empty() || top == "." || top == "..")
        top = fs::absolute(path, ec).lexically_normal().parent_path().filename().string();
    if (fs::is_directory(path, ec)) return folder(path, extract + "/" + safename(top));
    std::string error;
    std::optional<resolved> r = resolve(path, error);
    if (!r) return fail(path, error);
    const bool numbered =
        r->in && !r->in->rom &&
        r->in->entries[r->index].path == std::to_string(r->in->entries[r->index].number);
    file(r->file, path, extract + "/" + safename(numbered ? top : stemof(top)), true, numbered);
}

} // namespace tavrik::programs
