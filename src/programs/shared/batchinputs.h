// The model files a batch of tavrik-gltf or tavrik-render --ds converts, from its arguments:
// model files and member paths as they are, the models inside ROM images, archives and
// folders, recursively, each with its output name mirroring where it is.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/result.h"
#include "files/container.h"
#include "files/neighbours.h"
#include "programs/shared/nonefound.h"

namespace tavrik::programs
{

// A part of a container or folder that cannot be read: an error about its path.
using problemfn = std::function<void(const core::diagnostic& d)>;
using filefn = std::function<void(const files::resolved& r, const std::string& out)>;

struct batchinput {
    std::string path; // as the lines show it: the argument, then '/' and the member path
    files::resolved r;
    // the output's path under the output folder, without its extension: NAME for a model file
    // argument, else TOP/PATH, every part made safe
    std::string out;
    bool numbered = false; // its name is an archive member's number, which takes '_' and its
                           // first model's name (see outname)
    std::optional<core::diagnostic> error; // the input cannot be read, and why
};

// What the arguments give, in order: each argument that names no ROM image, archive or folder
// is one input (a texture file, which only lends its textures, is given to `textures`
// instead); a ROM image, archive or folder gives each model file inside it, depth first in
// entry and name order. `problem` gets an error for each part of a container that cannot be
// read: one per damaged container, or with `everyentry` one per damaged entry (see files::walk).
void forbatch(const std::vector<std::string>& args, const std::function<void(batchinput)>& model,
              const std::function<void(files::neighbour)>& textures, const problemfn& problem,
              bool everyentry = false);

// One argument of forbatch, opened once: a folder (none), or what openinput made of it.
std::optional<core::result<files::resolved>> openargument(const std::string& arg);
// forbatch on one argument opened already; what it looked through and how many inputs it gave.
lookedin forinput(const std::string& arg, const std::optional<core::result<files::resolved>>& r,
                  const std::function<void(batchinput)>& model,
                  const std::function<void(files::neighbour)>& textures, const problemfn& problem,
                  bool everyentry = false);

// The line for an argument that gave no model file, when `l` says it gave none; none for one
// file, which is an input whatever it holds.
std::optional<core::diagnostic> nomodels(const std::string& arg, const lookedin& l);

// Every regular file of the folder `path` and its folders (not through links), in name order:
// `file` gets it with its output path under `out` (its name without extension, made safe); a
// folder or file that cannot be read is one `problem`.
void walkfolder(const std::string& path, const std::string& out, const filefn& file,
                const problemfn& problem);

// The output name of `in` once its bytes `model` are read: `in.out`, with '_' and the first
// model's name after an archive member's number.
std::string outname(const batchinput& in, const files::buffer& model);

} // namespace tavrik::programs
