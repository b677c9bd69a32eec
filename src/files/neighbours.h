// Finding a model file's textures and animations among its neighbours: the other entries of its
// archive or ROM folder, or the other files of its folder on disk, matched by the names they
// hold; used by the loading the DS programs share.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/dsnames.h"
#include "files/resolve.h"

namespace tavrik::files
{

// A file that may give a model its textures or animations.
struct neighbour {
    std::string path; // as the programs show it: on disk, or a member path
    std::string name; // its own name in its folder, the last part of `path`
    fileinfo file;
    dsnames names; // read for texture and animation files only
};

// The neighbours of the last few folders looked at, which the models of one folder share; for
// one thread. What they keep of decompressed containers is bounded.
struct neighbourcache {
    std::vector<std::pair<std::string, std::shared_ptr<const std::vector<neighbour>>>> recent;
};

// Model files' names read once for all the entries that share their stored bytes, while those
// bytes are held.
struct modelnamecache {
    std::map<regionkey, std::pair<std::weak_ptr<const source>, dsnames>> known;
};
// The names of the model file `f`, read whole; none when it does not decompress, or is larger
// than any program loads (core::maxfilesize), which is not decompressed.
const dsnames& modelnames(const fileinfo& f, modelnamecache& cache);

// A neighbour from what a path resolves to, its names read when it is a texture or animation
// file; an error when its bytes cannot be read or decompressed.
core::result<neighbour> readneighbour(const resolved& r);

// The other files of the folder that holds `r`, in entry or name order.
std::shared_ptr<const std::vector<neighbour>> neighboursof(const resolved& r,
                                                           neighbourcache& cache);

// The texture file for the model file `r` whose names are `model`, when it has no texture block
// of its own and lists some name. Tried in this order: its companion beside it (its name, then
// .nsbtx or .btx in any letter case), `given`, then the texture files among its neighbours; the
// one holding the most of its texture and palette names is taken, the first on a tie, and only
// when it holds one. A companion that is no texture file that reads adds a warning to `notes`.
std::optional<neighbour> findtextures(const resolved& r, const dsnames& model,
                                      const std::vector<neighbour>& given, neighbourcache& cache,
                                      core::diagnostics& notes);

// The animation files among the neighbours of the model file `r` whose names are `model` that
// hold an animation named as one of its models, in entry or name order.
std::vector<neighbour> findanims(const resolved& r, const dsnames& model, neighbourcache& cache);

} // namespace tavrik::files
