// tavrik-gltf's run over its model files: one glTF file, or one per model file into a folder.
#pragma once

#include <string>
#include <vector>

#include "ds/export/gltf.h"

namespace tavrik::programs
{

struct gltfrun {
    std::vector<std::string> files;    // the model files, member paths, containers and folders
    std::string out;                   // the output file, or the folder in batch use
    bool batch = false;                // `out` is a folder: one glTF file per model file
    std::string output;                // -o: the output folder, made when missing; "": none given
    std::vector<std::string> anims;    // the animation files whose joint animations are exported
    std::vector<std::string> textures; // --textures: texture files to look in
    bool noanim = false;               // --no-anim: no animations found beside the models
    unsigned jobs = 0;                 // --jobs: models exported at once; 0: one per core
    ds::gltfoptions options;
};

// What the arguments ask for: MODEL, MODEL OUT, MODEL... FOLDER (an existing folder), or with
// -o every argument an input. False, with `error` set to one line, when they ask for nothing
// that can be done.
bool planrun(const std::vector<std::string>& args, gltfrun& run, std::string& error);

// Writes every file of `run` through the model runner, with the lines that tavrik-gltf prints;
// gives the exit status.
int runall(const gltfrun& run);

} // namespace tavrik::programs
