// tavrik-import's glTF path: a .glb or .gltf model to a DS model file, and its joint animations
// to a joint animation file beside it.
#pragma once

#include <string>

namespace tavrik::programs
{

struct modelrun {
    std::string input;            // the .glb or .gltf file
    std::string output;           // -o: the model file to write
    bool textures = true;         // --no-textures: no texture block
    bool anims = true;            // --no-anim: no joint animation file
    bool resize = false;          // --resize
    bool dither = false;          // --dither
    std::string quality = "best"; // --quality
};

// The animation file's name beside the model file `output`: its name with .nsbca.
std::string animationpath(const std::string& output);

// Reads the document, builds the model file and writes it (and the animation file) whole,
// with the lines tavrik-import prints; gives the exit status. Nothing is written on an error.
int importmodel(const modelrun& run);

} // namespace tavrik::programs
