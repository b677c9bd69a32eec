// The files the DS programs are given beside their models, each opened once: texture files to
// look in and animation files to play, and the arguments of tavrik-scene and tavrik-view sorted
// into them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "ds/anim/records.h"
#include "files/resolve.h"
#include "programs/shared/loadinput.h"

namespace tavrik::programs
{

// Reads each texture file of `paths` (--textures) into search.textures, in order; an error in
// `errors` for each that cannot be read or is no texture file that reads.
void readtextures(const std::vector<std::string>& paths, modelsearch& search,
                  core::diagnostics& errors);

// An animation file opened already, read, with `path` as its path; an error when it cannot be
// read or is no animation file.
core::result<ds::animfile> readanimation(const files::resolved& r, const std::string& path);

// Reads every animation file of `paths`, each with its path, with member paths too: a file that
// cannot be read or is no animation file is an error in `errors`, in order.
std::vector<ds::animfile> readanimations(const std::vector<std::string>& paths,
                                         core::diagnostics& errors);

// The arguments after the first of tavrik-scene and tavrik-view, each opened once, in order.
struct sortedinputs {
    // with `models` in sortinputs: the model files, member paths, ROM images, archives and
    // folders to show, resolved (none for a folder)
    std::vector<std::pair<std::string, std::optional<files::resolved>>> models;
    std::vector<ds::animfile> anims; // the animation files, with their paths
    core::diagnostics errors;        // for each argument that is none of those
};
// A texture file that reads joins search.textures; with `models`, a model file, ROM image,
// archive or folder is kept to show; anything else is read as an animation file.
sortedinputs sortinputs(const std::vector<std::string>& args, bool models, modelsearch& search);

} // namespace tavrik::programs
