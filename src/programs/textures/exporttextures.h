// tavrik-textures: the model file's textures, as tavrik would upload them, written as PNG
// files; its main reads the command line and calls exporttextures.
#pragma once

#include <string>

namespace tavrik::programs
{

// The file name for the image of one material: model and material index and the texture
// name, with every character but letters, digits, '.', '-' and '_' made '_'.
std::string texturefilename(std::size_t model, std::size_t material, const std::string& texname);

// Writes the textures of the model file `model` into `folder`, made when missing, with a line for
// each file written on standard output and one for a failure on standard error; the exit
// status.
int exporttextures(const std::string& model, const std::string& folder);

} // namespace tavrik::programs
