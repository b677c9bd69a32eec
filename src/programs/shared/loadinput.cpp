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
#include "files/opencontainer.h"
#include "programs/shared/kindlines.h"

namespace tavrik::programs
{

using core::printable;
using files::buffer;
using files::neighbour;
using files::resolved;

namespace fs = std::filesystem;

core::result<buffer> loadbytes(const files::fileinfo& f)
{
    // no model comes near this; a larger file is refused before it is read
    if (f.size > core::maxfilesize)
        return core::failure("cannot be read: larger than " +
                             std::to_string(core::maxfilesize >> 20) + " MiB");
    core::result<buffer> bytes = files::loadfile(f);
    // The offset is passed on with the new text, so the place of the damage is not lost.
    if (!bytes) return core::failure("cannot be read: " + bytes.error().text, bytes.error().offset);
    return bytes;
}

std::uint64_t bytesof(const modelbytes& b)
{
    // Counts file contents only, not the paths or notes. The batch runner gives this sum to the
    // workers as the size of a task.
    std::uint64_t n = b.model.size() + (b.textures ? b.textures->size() : 0);
    for (const auto& [path, bytes] : b.anims)
        n += bytes.size();
    return n;
}

core::result<resolved> openinput(const std::string& path)
{
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    // What exists on disk under the whole path wins. Only when nothing does is the path tried as a
    // member path, so a file whose name looks like one can still be opened.
    if (!fs::exists(st) && files::memberpath(path)) return files::resolve(path);
    resolved r;
    r.path = path;
    r.parent = fs::path(path).parent_path().string();
    // A placeholder, as a result needs a value or an error; both branches below replace it.
    core::result<files::region> bytes = core::failure("");
    // Only a regular file is opened in place. A pipe has no size to go by and cannot be read
    // twice, so it is read whole into memory. A path that is not there takes the second branch too
    // and gets its error from core::readfile.
    if (fs::is_regular_file(st)) {
        bytes = files::openfile(path);
    } else {
        if (core::result<std::vector<std::uint8_t>> all = core::readfile(path))
            bytes = files::memoryregion(std::move(*all));
        else
            bytes = all.error();
    }
    if (!bytes) return core::failure("cannot be read: " + bytes.error().text);
    core::result<files::fileinfo> f = files::peekfile(*bytes);
    if (!f) return core::failure("cannot be read: " + f.error().text);
    r.file = *f;
    files::settle(r.file);
    return r;
}

core::result<modelbytes> gathermodel(const resolved& r, modelsearch& search)
{
    core::result<buffer> bytes = loadbytes(r.file);
    if (!bytes) return bytes.error();
    modelbytes out;
    out.path = r.path;
    out.model = std::move(*bytes);
    const files::dsnames names = files::readdsnames(out.model);
    // Not an error here: the bytes go back without companions, and it is left to loadscene in
    // buildmodel to refuse them.
    if (names.what != files::kind::model) return out;
    core::diagnostics warnings;
    std::optional<neighbour> t =
        files::findtextures(r, names, search.textures, search.cache, warnings);
    // The warnings from the search are put under the model's path, since that is the file the user
    // gave.
    for (const core::diagnostic& w : warnings)
        out.notes.push_back(core::about(r.path, w));
    if (t) {
        out.textures = loadbytes(t->file).value();
        if (out.textures) out.texturesfrom = t->path;
    }
    // An animation file that does not load is dropped without a note: it was found by the search,
    // not asked for.
    if (search.anims)
        for (const neighbour& n : files::findanims(r, names, search.cache))
            if (core::result<buffer> b = loadbytes(n.file))
                out.anims.emplace_back(n.path, std::move(*b));
    return out;
}

core::result<loadedmodel> buildmodel(modelbytes bytes)
{
    loadedmodel out;
    // The lambda refers to the local `bytes`, which lives until this function returns, and hands
    // loadscene the texture file's bytes when it asks for them.
    core::result<ds::scene> s = ds::loadscene(bytes.model, [&] { return bytes.textures; });
    if (!s) return s.error();
    out.s = std::move(*s);
    // The file is named as the source only when the scene has a texture table as well; otherwise
    // the path stays empty.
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
    // Runs last, so these lines follow the notes from gathering and those on skipped animations.
    for (const ds::scenemodel& m : out.s.models)
        if (std::string line = missingline(out.s, m); !line.empty())
            out.notes.push_back({core::severity::warning, bytes.path, {}, line});
    return out;
}

core::result<loadedmodel> loadmodel(const resolved& r, modelsearch& search)
{
    // gathermodel works on the shared `search` and its cache, while buildmodel sees only the bytes
    // handed to it. That split is what lets a batch gather on one thread and build on others.
    core::result<modelbytes> bytes = gathermodel(r, search);
    if (!bytes) return bytes.error();
    return buildmodel(std::move(*bytes));
}

core::result<neighbour> readtexturefile(const resolved& r)
{
    core::result<neighbour> n = files::readneighbour(r);
    if (!n) return n;
    // The kind alone is not enough: a file can be known as a texture file and still have no
    // readable texture block.
    if (n->names.what != files::kind::textures || !n->names.texblock) {
        const std::string other = isnot(r.file.what, "a texture file");
        // Three cases in order: a texture file with a bad block, a file of another known kind,
        // named by isnot, and a file of no known kind, for which isnot gave "".
        return core::failure(n->names.what == files::kind::textures
                                 ? "its texture block cannot be read"
                             : !other.empty() ? other
                                              : "not a texture file (it does not start with BTX0)");
    }
    return n;
}

core::result<neighbour> readtexturefile(const std::string& path)
{
    core::result<resolved> r = openinput(path);
    if (!r) return r.error();
    return readtexturefile(*r);
}

std::string missingline(const ds::scene& s, const ds::scenemodel& m)
{
    std::vector<std::string> names;
    // Keeps each name once, in the order first met: two materials naming texture 'a' give one
    // entry.
    auto add = [&](const std::string& what) {
        if (std::find(names.begin(), names.end(), what) == names.end()) names.push_back(what);
    };
    for (const ds::scenematerial& mat : m.materials) {
        // A negative index means no texture was found. It is worth a line only if the material
        // names one, and the continue keeps the index from being used on s.textures.
        if (mat.texture < 0) {
            if (!mat.texname.empty()) add("texture '" + printable(mat.texname) + "'");
            continue;
        }
        const ds::scenetexture& t = s.textures[static_cast<std::size_t>(mat.texture)];
        // A palette counts as missing only when the material names one and the texture that was
        // found has none. Textures of format 7 are left out of this check.
        if (!mat.palname.empty() && t.palname.empty() && t.format != 7)
            add("palette '" + printable(mat.palname) + "'");
    }
    if (names.empty()) return "";
    std::string line =
        "model " + std::to_string(m.index) + " '" + printable(m.name) + "': found nowhere:";
    // The first name follows a space and later ones a comma: " texture 'a', palette 'b'".
    for (std::size_t k = 0; k < names.size(); ++k)
        line += (k ? ", " : " ") + names[k];
    return line;
}

} // namespace tavrik::programs
