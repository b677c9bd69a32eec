// Opening inputs, the model's scene with the texture file found for it, the animation files
// beside it, and the line for textures found nowhere.
#include "programs/shared/loadinput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/filebytes.h"
#include "core/printable.h"
#include "ds/anim/animfiles.h"
#include "ds/anim/readanim.h"
#include "ds/scene/loadscene.h"

namespace tavrik::programs
{

using core::printable;
using files::buffer;
using files::neighbour;
using files::resolved;

namespace fs = std::filesystem;

namespace
{

std::optional<buffer> loadbytes(const files::fileinfo& f, std::string& error)
{
    // no model comes near this; a larger file is refused before it is read
    if (f.size > core::maxfilesize) {
        error = "cannot be read: larger than " + std::to_string(core::maxfilesize >> 20) + " MiB";
        return std::nullopt;
    }
    std::optional<buffer> bytes = files::loadfile(f, error);
    if (!bytes) error = "cannot be read: " + error;
    return bytes;
}

} // namespace

std::uint64_t bytesof(const modelbytes& b)
{
    std::uint64_t n = b.model.size() + (b.textures ? b.textures->size() : 0);
    for (const auto& [path, bytes] : b.anims)
        n += bytes.size();
    return n;
}

std::optional<resolved> openinput(const std::string& path, std::string& error)
{
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st) && files::memberpath(path)) return files::resolve(path, error);
    resolved r;
    r.path = path;
    r.parent = fs::path(path).parent_path().string();
    std::optional<files::region> bytes;
    std::string why;
    if (fs::is_regular_file(st)) {
        bytes = files::openfile(path, why);
    } else if (std::optional<std::vector<std::uint8_t>> all = core::readfile(path, &why)) {
        bytes = files::memoryregion(std::move(*all));
    }
    std::optional<files::fileinfo> f;
    if (bytes) f = files::peekfile(*bytes, why);
    if (!f) {
        error = "cannot be read: " + why;
        return std::nullopt;
    }
    r.file = *f;
    return r;
}

std::optional<modelbytes> gathermodel(const resolved& r, modelsearch& search, std::string& error)
{
    std::optional<buffer> bytes = loadbytes(r.file, error);
    if (!bytes) return std::nullopt;
    modelbytes out;
    out.path = r.path;
    out.model = std::move(*bytes);
    const files::dsnames names = files::readdsnames(out.model);
    if (names.what != files::kind::model) return out;
    std::string why;
    std::vector<std::string> warnings;
    std::optional<neighbour> t =
        files::findtextures(r, names, search.textures, search.cache, warnings);
    for (const std::string& w : warnings)
        out.notes.push_back({core::severity::warning, r.path, {}, w});
    if (t) {
        out.textures = loadbytes(t->file, why);
        if (out.textures) out.texturesfrom = t->path;
    }
    if (search.anims)
        for (const neighbour& n : files::findanims(r, names, search.cache))
            if (std::optional<buffer> b = loadbytes(n.file, why))
                out.anims.emplace_back(n.path, std::move(*b));
    return out;
}

std::optional<loadedmodel> buildmodel(modelbytes bytes, std::string& error)
{
    loadedmodel out;
    std::optional<ds::scene> s = ds::loadscene(
        bytes.model, [&] { return bytes.textures; }, error);
    if (!s) return std::nullopt;
    out.s = std::move(*s);
    if (bytes.textures && out.s.table) out.texturesfrom = bytes.texturesfrom;
    out.notes = std::move(bytes.notes);
    for (const auto& [path, anim] : bytes.anims) {
        core::result<ds::animfile> f = ds::readanimfile(anim);
        if (!f) continue; // found by its names only: not one the user named
        f->path = path;
        const std::vector<core::diagnostic> skipped = ds::skipnotes(*f);
        out.notes.insert(out.notes.end(), skipped.begin(), skipped.end());
        out.anims.push_back(std::move(*f));
    }
    for (const ds::scenemodel& m : out.s.models)
        if (std::string line = missingline(out.s, m); !line.empty())
            out.notes.push_back({core::severity::warning, bytes.path, {}, line});
    return out;
}

std::optional<loadedmodel> loadmodel(const resolved& r, modelsearch& search, std::string& error)
{
    std::optional<modelbytes> bytes = gathermodel(r, search, error);
    if (!bytes) return std::nullopt;
    return buildmodel(std::move(*bytes), error);
}

std::optional<neighbour> readtexturefile(const std::string& path, std::string& error)
{
    std::optional<resolved> r = openinput(path, error);
    std::optional<neighbour> n;
    if (r) n = files::readneighbour(*r, error);
    if (!n) return std::nullopt;
    if (n->names.what != files::kind::textures || !n->names.texblock) {
        error = n->names.what == files::kind::textures ? "its texture block cannot be read"
                                                       : "not a texture file (it does not start "
                                                         "with BTX0)";
        return std::nullopt;
    }
    return n;
}

std::vector<ds::animfile> readanimations(const std::vector<std::string>& paths,
                                         std::vector<core::diagnostic>& errors)
{
    std::vector<ds::animfile> out;
    for (const std::string& path : paths) {
        std::string error;
        std::optional<resolved> r = openinput(path, error);
        std::optional<buffer> bytes;
        if (r) bytes = loadbytes(r->file, error);
        if (!bytes) {
            errors.push_back({core::severity::error, path, {}, error});
            continue;
        }
        core::result<ds::animfile> f = ds::readanimfile(*bytes);
        if (!f) {
            errors.push_back(core::about(path, f.error()));
            continue;
        }
        f->path = path;
        out.push_back(std::move(*f));
    }
    return out;
}

std::string missingline(const ds::scene& s, const ds::scenemodel& m)
{
    std::vector<std::string> names;
    auto add = [&](const std::string& what) {
        if (std::find(names.begin(), names.end(), what) == names.end()) names.push_back(what);
    };
    for (const ds::scenematerial& mat : m.materials) {
        if (mat.texture < 0) {
            if (!mat.texname.empty()) add("texture '" + printable(mat.texname) + "'");
            continue;
        }
        const ds::scenetexture& t = s.textures[static_cast<std::size_t>(mat.texture)];
        if (!mat.palname.empty() && t.palname.empty() && t.format != 7)
            add("palette '" + printable(mat.palname) + "'");
    }
    if (names.empty()) return "";
    std::string line =
        "model " + std::to_string(m.index) + " '" + printable(m.name) + "': found nowhere:";
    for (std::size_t k = 0; k < names.size(); ++k)
        line += (k ? ", " : " ") + names[k];
    return line;
}

} // namespace tavrik::programs
