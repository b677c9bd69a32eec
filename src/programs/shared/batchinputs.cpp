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

namespace
{

using problemfn = std::function<void(const std::string&, const std::string&)>;

std::string lastpart(const std::string& path)
{
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return path;
    const std::size_t slash = path.rfind('/', end);
    return path.substr(slash == std::string::npos ? 0 : slash + 1,
                       end - (slash == std::string::npos ? 0 : slash + 1) + 1);
}

// The container `r` is, opened; none when it is none ("" in `error`) or cannot be read.
std::optional<container> opencontainer(const resolved& r, std::string& error)
{
    error.clear();
    if (r.file.what == kind::archive) {
        std::optional<files::region> bytes = files::unpackfile(r.file, error);
        if (!bytes) return std::nullopt;
        return files::readarchive(*bytes, error);
    }
    if (r.file.what == kind::other) return files::readrom(r.file.bytes, error);
    return std::nullopt;
}

// Every model file of the container `c` at `path`, its outputs under `out`.
void walkmodels(container c, const std::string& path, const std::string& out,
                const std::function<void(batchinput)>& model, const problemfn& problem)
{
    std::vector<files::problem> problems;
    files::walk(
        std::make_shared<const container>(std::move(c)),
        [&](const files::item& it) {
            if (it.file.what != kind::model) return;
            batchinput in;
            in.path = path + "/" + it.path;
            in.r = {in.path, it.file, it.parent.empty() ? path : path + "/" + it.parent, it.in,
                    it.index};
            in.out = out;
            for (std::size_t at = 0, next; at < it.path.size(); at = next + 1) {
                next = std::min(it.path.find('/', at), it.path.size());
                const std::string part = it.path.substr(at, next - at);
                const bool last = next == it.path.size();
                if (!part.empty())
                    in.out += "/" + safename(last && !it.numbered ? stemof(part) : part);
            }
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
    if (std::optional<container> c = opencontainer(r, error))
        return walkmodels(std::move(*c), r.path, out, model, problem);
    if (!error.empty()) return problem(r.path, error);
    if (r.file.what == kind::textures && given) {
        if (std::optional<files::neighbour> n = files::readneighbour(r, error))
            return textures(std::move(*n));
    }
    if (r.file.what != kind::model && !given) return;
    batchinput in;
    in.path = r.path;
    in.r = r;
    in.out = out;
    in.numbered = r.in && !r.in->rom &&
                  r.in->entries[r.index].path == std::to_string(r.in->entries[r.index].number);
    model(std::move(in));
}

void walkfolder(const std::string& path, const std::string& out,
                const std::function<void(batchinput)>& model, const problemfn& problem)
{
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (const auto& d : fs::directory_iterator(path, ec))
        entries.push_back(d);
    if (ec) return problem(path, ec.message());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    for (const fs::directory_entry& d : entries) {
        const std::string name = d.path().filename().string();
        const std::string sub = path + (path.ends_with('/') ? "" : "/") + name;
        if (d.is_directory(ec)) {
            if (!d.is_symlink(ec)) walkfolder(sub, out + "/" + safename(name), model, problem);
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
        visitfile({sub, *f, path, nullptr, 0}, out + "/" + safename(stemof(name)), false, model, {},
                  problem);
    }
}

} // namespace

void forbatch(const std::vector<std::string>& args, const std::function<void(batchinput)>& model,
              const std::function<void(files::neighbour)>& textures,
              const std::function<void(const std::string&, const std::string&)>& problem)
{
    for (const std::string& arg : args) {
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            std::string top = lastpart(fs::path(arg).lexically_normal().string());
            if (top.empty() || top == "." || top == "..")
                top = fs::absolute(arg, ec).lexically_normal().parent_path().filename().string();
            walkfolder(arg, safename(top), model, problem);
            continue;
        }
        std::string error;
        std::optional<resolved> r = openinput(arg, error);
        if (!r) {
            batchinput in;
            in.path = arg;
            in.out = safename(stemof(lastpart(arg)));
            in.error = error;
            model(std::move(in));
            continue;
        }
        const bool numbered =
            r->in && !r->in->rom &&
            r->in->entries[r->index].path == std::to_string(r->in->entries[r->index].number);
        visitfile(*r, safename(numbered ? lastpart(arg) : stemof(lastpart(arg))), true, model,
                  textures, problem);
    }
}

std::string outname(const batchinput& in, const files::buffer& model)
{
    if (!in.numbered) return in.out;
    const std::string first = files::firstmodelname(model);
    return first.empty() ? in.out : in.out + "_" + safename(first);
}

} // namespace tavrik::programs
