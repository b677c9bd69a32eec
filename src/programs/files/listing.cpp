// tavrik-files' listing: one line per DS 3D file and archive, extraction to mirrored paths with
// no name written twice, one line per failure; the pictures are in pictures.cpp.
#include "programs/files/listing.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/printable.h"
#include "files/resolve.h"
#include "programs/shared/outnames.h"
#include "programs/shared/report.h"

namespace tavrik::programs
{

using namespace files;
using core::printable;
namespace fs = std::filesystem;

namespace
{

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

std::string listing::unwritten(const std::string& target, const std::string& ext)
{
    std::string name = target + ext;
    for (int k = 2; written.count(name); ++k)
        name = target + "-" + std::to_string(k) + ext;
    written.insert(name);
    return name;
}

void listing::list(const resolved& r, const std::string& out, bool numbered)
{
    const fileinfo& f = r.file;
    if (!isds(f.what) && f.what != kind::archive && !all) return;
    std::string line = std::string(kindname(f.what)) + " " + std::to_string(f.size) + " " +
                       storedname(f.form) + " " + printable(r.path);
    nlohmann::ordered_json entry = {{"kind", kindname(f.what)},
                                    {"bytes", f.size},
                                    {"stored", storedname(f.form)},
                                    {"path", r.path},
                                    {"written", nullptr}};
    const bool pictured = !images.empty() && (f.what == kind::model || f.what == kind::textures);
    if (isds(f.what) && (!extract.empty() || pictured)) {
        std::string error;
        std::optional<buffer> bytes = loadfile(f, error);
        if (!bytes) return fail(r.path, error);
        std::string name = out;
        if (numbered && f.what == kind::model) {
            std::string model = firstmodelname(*bytes);
            if (!model.empty()) name += "_" + safename(model);
        }
        if (!extract.empty()) {
            const std::string ext = kindextension(f.what);
            const std::string target = unwritten(extract + name, ext);
            if (target != extract + name + ext) line += " (written as " + printable(target) + ")";
            if (!write(target, *bytes, error)) return fail(r.path, error);
            entry["written"] = target;
        }
        if (pictured) pictures(r, *bytes, images + name);
    }
    if (json)
        files.push_back(std::move(entry));
    else if (images.empty())
        std::printf("%s\n", line.c_str());
}

void listing::walkcontainer(container c, const std::string& path, const std::string& out)
{
    std::vector<problem> problems;
    walk(
        std::make_shared<const container>(std::move(c)),
        [&](const item& it) {
            std::string target; // only written files need it
            if (!extract.empty() || !images.empty()) {
                std::vector<std::string> parts = splitpath(it.path);
                target = out;
                for (std::size_t k = 0; k + 1 < parts.size(); ++k)
                    target += "/" + safename(parts[k]);
                const std::string& last = parts.empty() ? it.path : parts.back();
                target += "/" + safename(it.numbered ? last : stemof(last));
            }
            const std::string parent = it.parent.empty() ? path : path + "/" + it.parent;
            list({path + "/" + it.path, it.file, parent, it.in, it.index}, target, it.numbered);
        },
        problems);
    for (const problem& p : problems)
        fail(p.path.empty() ? path : path + "/" + p.path, p.text);
}

void listing::file(const resolved& r, const std::string& out, bool given, bool numbered)
{
    std::string error;
    if (r.file.what == kind::archive) {
        if (!given) list(r, out, numbered);
        std::optional<region> bytes = unpackfile(r.file, error);
        std::optional<container> c;
        if (bytes) c = readarchive(*bytes, error);
        if (!c) return fail(r.path, error);
        return walkcontainer(std::move(*c), r.path, out);
    }
    if (r.file.what == kind::other) {
        std::optional<container> c = readrom(r.file.bytes, error);
        if (c) return walkcontainer(std::move(*c), r.path, out);
        if (!error.empty()) return fail(r.path, error);
    }
    list(r, out, numbered);
}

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
        file({sub, *f, path, nullptr, 0}, out + "/" + safename(stemof(name)), false, false);
    }
}

void listing::argument(const std::string& path)
{
    std::error_code ec;
    std::string top = fs::path(path).lexically_normal().filename().string();
    if (top.empty() || top == "." || top == "..")
        top = fs::absolute(path, ec).lexically_normal().parent_path().filename().string();
    if (fs::is_directory(path, ec)) return folder(path, "/" + safename(top));
    std::string error;
    std::optional<resolved> r = resolve(path, error);
    if (!r) return fail(path, error);
    const bool numbered =
        r->in && !r->in->rom &&
        r->in->entries[r->index].path == std::to_string(r->in->entries[r->index].number);
    file(*r, "/" + safename(numbered ? top : stemof(top)), true, numbered);
}

} // namespace tavrik::programs
