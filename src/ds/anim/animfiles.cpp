// Reading animation files by path and looking beside a model file for the ones that name it.
#include "ds/anim/animfiles.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/filebytes.h"
#include "ds/anim/readanim.h"

namespace tavrik::ds
{

using core::diagnostic;
using core::readfile;
using core::severity;

namespace fs = std::filesystem;

namespace
{

// The file starts with the magic of one of the five kinds; read before the whole file is.
bool animmagic(const fs::path& path)
{
    char magic[4] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(magic, 4)) return false;
    for (const char* kind : {"BCA0", "BTP0", "BTA0", "BMA0", "BVA0"})
        if (std::memcmp(magic, kind, 4) == 0) return true;
    return false;
}

} // namespace

std::vector<animfile> readanimfiles(const std::vector<std::string>& paths,
                                    std::vector<diagnostic>& errors)
{
    std::vector<animfile> out;
    for (const std::string& path : paths) {
        std::string why;
        std::optional<std::vector<std::uint8_t>> bytes = readfile(path, &why);
        if (!bytes) {
            errors.push_back({severity::error, path, {}, "cannot be read: " + why});
            continue;
        }
        std::optional<animfile> f = readanimfile(*bytes, why);
        if (!f) {
            errors.push_back({severity::error, path, {}, why});
            continue;
        }
        f->path = path;
        out.push_back(std::move(*f));
    }
    return out;
}

std::vector<diagnostic> skipnotes(const animfile& f)
{
    std::vector<diagnostic> out;
    for (const animwarning& w : f.skipped)
        out.push_back({severity::warning, f.path, w.offset, warningline(w)});
    return out;
}

std::vector<std::string> findanimfiles(const std::string& modelpath,
                                       const std::vector<std::string>& names)
{
    std::vector<std::string> found;
    std::error_code ec;
    fs::path dir = fs::path(modelpath).parent_path();
    if (dir.empty()) dir = ".";
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file(ec) || fs::equivalent(e.path(), modelpath, ec)) continue;
        if (!animmagic(e.path())) continue;
        std::optional<std::vector<std::uint8_t>> bytes = readfile(e.path().string());
        if (!bytes) continue;
        std::string why;
        std::optional<animfile> f = readanimfile(*bytes, why);
        if (!f) continue;
        for (const std::string& n : animnames(*f))
            if (std::find(names.begin(), names.end(), n) != names.end()) {
                found.push_back(e.path().string());
                break;
            }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> animnames(const animfile& f)
{
    std::vector<std::string> names;
    for (const jointanim& a : f.joints)
        names.push_back(a.name);
    for (const patternanim& a : f.patterns)
        names.push_back(a.name);
    for (const srtanim& a : f.srts)
        names.push_back(a.name);
    for (const materialanim& a : f.materials)
        names.push_back(a.name);
    for (const visibilityanim& a : f.visibilities)
        names.push_back(a.name);
    return names;
}

} // namespace tavrik::ds
