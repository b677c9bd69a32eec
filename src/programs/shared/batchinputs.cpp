// forbatch: arguments opened, containers and folders walked, output names mirrored.
#include "programs/shared/batchinputs.h"

#include <algorithm>
#include <filesystem>

#include "files/kinds.h"
#include "files/walk.h"
#include "programs/shared/loadinput.h"
#include "programs/shared/outnames.h"

namespace tavrik::programs
{

using files::container;
using files::kind;
using files::resolved;
namespace fs = std::filesystem;

std::optional<container> openinside(const resolved& r, std::string& error)
{
    // Cleared first because visitfile tells "not a container" from "a container that cannot be
    // read" by whether this is empty when nothing is returned.
    error.clear();
    if (r.file.what == kind::archive) {
        std::optional<files::region> bytes = files::unpackfile(r.file, error);
        if (!bytes) return std::nullopt;
        return files::readarchive(*bytes, error);
    }
    if (r.file.what == kind::other) return files::readrom(r.file.bytes, error);
    return std::nullopt;
}

namespace
{

// Every model file of the container `c` at `path`, its outputs under `out`.
void walkmodels(container c, const std::string& path, const std::string& out,
                const std::function<void(batchinput)>& model, const problemfn& problem)
{
    // Filled during the walk and passed on after it, so a container's problems come after all of
    // its models.
    std::vector<files::problem> problems;
    files::walk(
        std::make_shared<const container>(std::move(c)),
        [&](const files::item& it) {
            if (it.file.what != kind::model) return;
            batchinput in;
            in.path = path + "/" + it.path;
            // The path and parent that the walk gives are relative to this container, so both get
            // its path in front. In container "game", member "a/b/3" with parent "a/b" becomes
            // "game/a/b/3" with parent "game/a/b"; a member with an empty parent has the container
            // itself as its parent.
            in.r = {in.path, it.file, it.parent.empty() ? path : path + "/" + it.parent, it.in,
                    it.index};
            in.out = mirrored(out, it.path, it.numbered);
            in.numbered = it.numbered;
            model(std::move(in));
        },
        problems);
    for (const files::problem& p : problems)
        problem(p.path.empty() ? path : path + "/" + p.path, p.text);
}

// A file met in a folder or named by an argument: a container is walked, a model file given.
void visitfile(const resolved& r, const std::string& out, bool given,
               const std::function<void(batchinput)>& model,
               const std::function<void(files::neighbour)>& textures, const problemfn& problem)
{
    std::string error;
    if (std::optional<container> c = openinside(r, error))
        return walkmodels(std::move(*c), r.path, out, model, problem);
    // An error here means a container that could not be opened. With no error the file is no
    // container, and the tests below decide what it is.
    if (!error.empty()) return problem(r.path, error);
    // The test of given also guards the callback: forbatch passes an empty function for files met
    // in a folder, and calling that would throw. A texture file whose names cannot be read falls
    // through and becomes an ordinary input, so the argument is not lost.
    if (r.file.what == kind::textures && given) {
        if (std::optional<files::neighbour> n = files::readneighbour(r, error))
            return textures(std::move(*n));
    }
    // In a folder, files of other kinds are passed over without a word; one named as an argument
    // goes on as an input whatever its kind.
    if (r.file.what != kind::model && !given) return;
    batchinput in;
    in.path = r.path;
    in.r = r;
    in.out = out;
    in.numbered = isnumbered(r);
    model(std::move(in));
}

} // namespace

void walkfolder(const std::string& path, const std::string& out, const filefn& file,
                const problemfn& problem)
{
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (const auto& d : fs::directory_iterator(path, ec))
        entries.push_back(d);
    if (ec) return problem(path, ec.message());
    // directory_iterator gives entries in no specified order, so sorting is what makes the input
    // order, and with it the numbering of any equal output names, the same on each run.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    for (const fs::directory_entry& d : entries) {
        const std::string name = d.path().filename().string();
        const std::string sub = path + (path.ends_with('/') ? "" : "/") + name;
        if (d.is_directory(ec)) {
            // is_directory follows links, so a linked folder gets this far and is stopped here;
            // entering it could loop for ever when it points to a folder above. The continue
            // applies to both cases, so a folder never reaches the file code below.
            if (!d.is_symlink(ec)) walkfolder(sub, out + "/" + safename(name), file, problem);
            continue;
        }
        if (!d.is_regular_file(ec)) continue;
        std::string error;
        std::optional<files::region> bytes = files::openfile(sub, error);
        std::optional<files::fileinfo> f;
        if (bytes) f = files::peekfile(*bytes, error);
        if (!f) {
            problem(sub, error);
            continue;
        }
        // A file straight from disk has its folder as parent and no container around it, hence the
        // null pointer and the index 0.
        file({sub, *f, path, nullptr, 0}, out + "/" + safename(stemof(name)));
    }
}

void forbatch(const std::vector<std::string>& args, const std::function<void(batchinput)>& model,
              const std::function<void(files::neighbour)>& textures,
              const std::function<void(const std::string&, const std::string&)>& problem)
{
    for (const std::string& arg : args) {
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            walkfolder(
                arg, safename(topname(arg)),
                [&](const resolved& r, const std::string& out) {
                    visitfile(r, out, false, model, {}, problem);
                },
                problem);
            continue;
        }
        std::string error;
        std::optional<resolved> r = openinput(arg, error);
        if (!r) {
            // An argument that cannot be opened is still handed over as an input, with its error
            // and an empty r, so that it keeps its place in the order. The receiver must look at
            // error before using r.
            batchinput in;
            in.path = arg;
            in.out = safename(stemof(topname(arg)));
            in.error = error;
            model(std::move(in));
            continue;
        }
        const std::string top = topname(arg);
        // A numbered member keeps its whole last part as the name, to which outname later adds the
        // first model's name; other names lose their extension here.
        visitfile(*r, safename(isnumbered(*r) ? top : stemof(top)), true, model, textures, problem);
    }
}

std::string outname(const batchinput& in, const files::buffer& model)
{
    return withfirstmodel(in.out, model, in.numbered);
}

} // namespace tavrik::programs
