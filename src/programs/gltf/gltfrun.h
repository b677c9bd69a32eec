// tavrik-gltf's run over its model files: one glTF file, or one per model file into a folder.
#pragma once

#include <string>
#include <vector>

#include "ds/export/gltf.h"
#include "programs/shared/modelrun.h"

namespace tavrik::programs
{

struct gltfrun {
    // the inputs and where they go, the --anim and --textures files, --no-anim and --jobs
    modelrun models;
    ds::gltfoptions options;
};

// What the arguments ask for: MODEL, MODEL OUT, MODEL... FOLDER (an existing folder), or with
// the folder `output` (-o, made when missing) every argument an input. False, with `error` set
// to one line, when they ask for nothing that can be done.
bool planrun(const std::vector<std::string>& args, const std::string& output, gltfrun& run,
             std::string& error);

// Writes every file of `run` through the model runner, with the lines that tavrik-gltf prints;
// gives the exit status.
int runall(const gltfrun& run);

} // namespace tavrik::programs
