// forbatch: arguments opened, containers and folders walked, output names mirrored.
#include "programs/shared/batchinputs.h"

#include <algorithm>
#include <filesystem>

#include "files/kinds.h"
#include "files/opencontainer.h"
#include "files/walk.h"
#include "programs/shared/loadinput.h"
#include "programs/shared/outnames.h"

namespace tavrik::programs
{

using files::container;
using files::kind;
using files::resolved;
namespace fs = std::filesystem;

namespace
{

// Every model file of the container `c` at `path`, its outputs under `out`; counts its entries
// in `seen`. With `everyentry`, a problem for each damaged entry.
void walkmodels(container c, const std::string& path, const std::string& out,
                const std::function<void(batchinput)>& model, const problemfn& problem,
                std::size_t& seen, bool everyentry)
{
    // Gathered during the walk and passed on after it, so a container's models are given before
    // its problems.
    core::diagnostics problems;
    files::walk(
        std::make_shared<const container>(std::move(c)),
        [&](const files::item& it) {
            // Counted before the kind is tested, so `seen` is the number of entries looked at, not
            // of models.
            ++seen;
            if (it.file.what != kind::model) return;
            batchinput in;
            in.path = path + "/" + it.path;
            // A member at the top has the container itself as its parent; one deeper has the
            // container's path, '/' and the inner parent.
            in.r = {in.path, it.file, it.parent.empty() ? path : path + "/" + it.parent, it.in,
                    it.index};
            in.out = mirrored(out, it.path, it.numbered);
            in.numbered = it.numbered;
            model(std::move(in));
        },
        problems, -1, everyentry);
    // Paths from the walk are relative to the container, and an empty one means the container
    // itself.
    for (const core::diagnostic& p : problems)
        problem(
            {core::severity::error, p.path.empty() ? path : path + "/" + p.path, p.offset, p.text});
}

// A file met in a folder or named by an argument: a container is walked, a model file given.
void visitfile(const resolved& r, const std::string& out, bool given,
               const std::function<void(batchinput)>& model,
               const std::function<void(files::neighbour)>& textures, const problemfn& problem,
               std::size_t& seen, bool everyentry)
{
    // A container is not counted itself; walkmodels counts its entries instead.
    if (files::iscontainer(r.file.what)) {
        core::result<container> c = files::opencontainer(r.file);
        if (!c) return problem(core::about(r.path, c.error()));
        return walkmodels(std::move(*c), r.path, out, model, problem, seen, everyentry);
    }
    ++seen;
    // `given` also guards the call: files from a folder come with an empty `textures`, and calling
    // an empty std::function throws. When the textures cannot be read, the file goes on below as
    // an ordinary input.
    if (r.file.what == kind::textures && given) {
        if (core::result<files::neighbour> n = files::readneighbour(r))
            return textures(std::move(*n));
    }
    // In a folder, files that are not models are passed over, but one named by an argument becomes
    // an input whatever its kind.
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
    // Collected first because directory_iterator gives no set order; sorting by file name makes
    // the order of inputs the same on each run.
    for (const auto& d : fs::directory_iterator(path, ec))
        entries.push_back(d);
    if (ec) return problem({core::severity::error, path, {}, ec.message()});
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    for (const fs::directory_entry& d : entries) {
        const std::string name = d.path().filename().string();
        const std::string sub = path + (path.ends_with('/') ? "" : "/") + name;
        if (d.is_directory(ec)) {
            // is_directory follows links, so a linked folder gets this far and is then skipped;
            // otherwise a link to a parent folder could recurse without end.
            if (!d.is_symlink(ec)) walkfolder(sub, out + "/" + safename(name), file, problem);
            continue;
        }
        if (!d.is_regular_file(ec)) continue;
        core::result<files::region> bytes = files::openfile(sub);
        // A failed open hands its error on in place of peekfile's, so the one test below covers
        // both.
        core::result<files::fileinfo> f = bytes ? files::peekfile(*bytes) : bytes.error();
        if (!f) {
            problem(core::about(sub, f.error()));
            continue;
        }
        files::settle(*f);
        // No container holds this file, hence the null pointer and index 0, and the folder takes
        // the parent's place. For tree.bin with `out` "top", the output is "top/tree" when
        // safename changes nothing.
        file({sub, *f, path, nullptr, 0}, out + "/" + safename(stemof(name)));
    }
}

lookedin forinput(const std::string& arg, const std::optional<core::result<resolved>>& r,
                  const std::function<void(batchinput)>& given,
                  const std::function<void(files::neighbour)>& textures, const problemfn& problem,
                  bool everyentry)
{
    lookedin l;
    // Wraps the caller's function so that l.found counts each input on every path below, the
    // unreadable argument included.
    const std::function<void(batchinput)> model = [&](batchinput in) {
        ++l.found;
        given(std::move(in));
    };
    // `r` has two layers: no value at all means a folder, and a value holding an error means that
    // the argument could not be opened.
    if (!r) {
        walkfolder(
            arg, safename(topname(arg)),
            [&](const resolved& f, const std::string& out) {
                visitfile(f, out, false, model, {}, problem, l.files, everyentry);
            },
            problem);
        return l;
    }
    // The failed open is tested first because the file's kind can be read only from a good result.
    l.one = !*r || !files::iscontainer((*r)->file.what);
    if (!*r) {
        // An argument that cannot be opened is still given as an input, with in.r left at its
        // default, so the receiver must look at `error` before using `r`.
        batchinput in;
        in.path = arg;
        in.out = safename(stemof(topname(arg)));
        in.error = r->error();
        model(std::move(in));
        return l;
    }
    l.members = (*r)->file.what == kind::archive;
    visitfile(**r, argumentname(arg, **r), true, model, textures, problem, l.files, everyentry);
    return l;
}

std::optional<core::result<resolved>> openargument(const std::string& arg)
{
    std::error_code ec;
    // With `ec`, a path that cannot be examined counts as no folder instead of throwing, and goes
    // on to openinput.
    if (fs::is_directory(arg, ec)) return std::nullopt;
    return openinput(arg);
}

void forbatch(const std::vector<std::string>& args, const std::function<void(batchinput)>& model,
              const std::function<void(files::neighbour)>& textures, const problemfn& problem,
              bool everyentry)
{
    for (const std::string& arg : args)
        forinput(arg, openargument(arg), model, textures, problem, everyentry);
}

std::optional<core::diagnostic> nomodels(const std::string& arg, const lookedin& l)
{
    // Silent for a single file and as soon as one input was given, so the line is left to folders
    // and containers that gave none.
    if (l.one || l.found) return std::nullopt;
    return nonefound(arg, l, "model files", "model file");
}

std::string outname(const batchinput& in, const files::buffer& model)
{
    return withfirstmodel(in.out, model, in.numbered);
}

} // namespace tavrik::programs
