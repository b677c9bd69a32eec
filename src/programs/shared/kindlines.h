// One voice for what an argument is, for every DS program: its kind in words, and why it is not
// what the program takes where it stands, with what to do instead.
#pragma once

#include <cstddef>
#include <string>

#include "files/kinds.h"

namespace tavrik::programs
{

// "a model file", "a texture file", "a joint animation file", "an archive", "a ROM image"; "a
// file of no known kind" for other.
std::string nounof(files::kind k);

// "is a model file, not an animation file": what a file of the known kind `k` is, where one of
// another kind (`wanted`, with its article) was given; "" for a file of no known kind, which
// the reader refuses in its own words.
std::string isnot(files::kind k, const std::string& wanted);

// Why a file of kind `k` given as a model file is none, and what to do with it: "is a texture
// file, not a model file: give it with --textures FILE". With `options` the program takes texture
// and animation files by --textures and --anim, else after a model file. "" for a model file, a
// container (which gives its model files) and a file of no known kind, which the model's reader
// refuses in its own words.
std::string notamodel(files::kind k, bool options);

// Why `noun` (a folder, a ROM image, an archive) holding `models` model files is refused where
// one output is asked for: "is an archive of 7 model files: they go to an output folder (FOLDER
// last, or -o DIR)".
std::string tooutputfolder(const std::string& noun, std::size_t models);

} // namespace tavrik::programs
