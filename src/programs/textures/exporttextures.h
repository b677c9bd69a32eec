// tavrik-textures: the model file's textures, as tavrik would upload them, written as PNG
// files; its main calls exporttextures.
#pragma once

#include <string>

namespace tavrik::programs
{

// The file name for the image of one material: model and material index and the texture
// name, with every character but letters, digits, '.', '-' and '_' made '_'.
std::string texturefilename(std::size_t model, std::size_t material, const std::string& texname);

// The whole program; returns its exit status.
int exporttextures(int argc, char** argv);

} // namespace tavrik::programs
