// tavrik-gltf's run over its model files: one glTF file, or one per model file into a folder.
#pragma once

#include <string>
#include <vector>

#include "ds/export/gltf.h"

namespace tavrik::programs
{

struct gltfrun {
    std::vector<std::string> files; // the model files
    std::string out;                // the output file, or the folder in batch use
    bool batch = false;             // `out` is a folder: one NAME.glb per model file
    std::vector<std::string> anims; // the animation files whose joint animations are exported
    ds::gltfoptions options;
};

// What the positional arguments ask for: MODEL, MODEL OUT, or MODEL... FOLDER (an existing
// folder). False, with `error` set to one line, when they ask for nothing that can be done.
bool planrun(const std::vector<std::string>& args, gltfrun& run, std::string& error);

// Writes every file of `run`, with the lines that tavrik-gltf prints; gives the exit status.
// An animation file that cannot be read fails the run before anything is written.
int runall(const gltfrun& run);

} // namespace tavrik::programs
