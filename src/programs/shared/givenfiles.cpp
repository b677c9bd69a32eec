// readtextures, readanimation and the sorting of arguments into models, texture files and
// animation files.
#include "programs/shared/givenfiles.h"

#include <filesystem>

#include "ds/anim/readanim.h"
#include "files/opencontainer.h"
#include "programs/shared/kindlines.h"

namespace tavrik::programs
{

void readtextures(const std::vector<std::string>& paths, modelsearch& search,
                  core::diagnostics& errors)
{
    // A bad path does not stop the loop, so one run names every texture file that fails.
    for (const std::string& path : paths) {
        if (core::result<files::neighbour> n = readtexturefile(path))
            search.textures.push_back(std::move(*n));
        else
            errors.push_back(core::about(path, n.error()));
    }
}

core::result<ds::animfile> readanimation(const files::resolved& r, const std::string& path)
{
    // A file of a known other kind is refused in words here. isnot gives "" for a file of no known
    // kind, and that one goes on to readanimfile, whose own error is then returned.
    if (!files::isanim(r.file.what))
        if (const std::string why = isnot(r.file.what, "an animation file"); !why.empty())
            return core::failure(why);
    core::result<files::buffer> bytes = loadbytes(r.file);
    if (!bytes) return bytes.error();
    core::result<ds::animfile> f = ds::readanimfile(*bytes);
    if (f) f->path = path;
    return f;
}

std::vector<ds::animfile> readanimations(const std::vector<std::string>& paths,
                                         core::diagnostics& errors)
{
    std::vector<ds::animfile> out;
    for (const std::string& path : paths) {
        core::result<files::resolved> r = openinput(path);
        // A path that does not open and a file that does not read end in the same result, so both
        // are reported below under the path as given.
        core::result<ds::animfile> f = r ? readanimation(*r, path) : r.error();
        if (f)
            out.push_back(std::move(*f));
        else
            errors.push_back(core::about(path, f.error()));
    }
    return out;
}

sortedinputs sortinputs(const std::vector<std::string>& args, bool models, modelsearch& search)
{
    sortedinputs out;
    for (const std::string& arg : args) {
        std::error_code ec;
        // Folders are taken out first, as they are not opened here. With the error code a path
        // that does not exist is simply no directory, and goes on to openinput, which may find it
        // to be a member path.
        if (models && std::filesystem::is_directory(arg, ec)) {
            out.models.emplace_back(arg, std::nullopt);
            continue;
        }
        core::result<files::resolved> r = openinput(arg);
        if (r && r->file.what == files::kind::textures) {
            if (core::result<files::neighbour> n = readtexturefile(*r)) {
                search.textures.push_back(std::move(*n));
                continue;
            }
        }
        // Without `models`, a model file or container passes this test by and reaches
        // readanimation, which answers "is a model file, not an animation file".
        if (r && models &&
            (r->file.what == files::kind::model || files::iscontainer(r->file.what))) {
            // Moving out of `r` needs the continue below: readanimation would otherwise read an
            // emptied file.
            out.models.emplace_back(arg, std::move(*r));
            continue;
        }
        core::result<ds::animfile> f = r ? readanimation(*r, arg) : r.error();
        if (f)
            out.anims.push_back(std::move(*f));
        else
            out.errors.push_back(core::about(arg, f.error()));
    }
    return out;
}

} // namespace tavrik::programs
