// The names a DS file is matched to its neighbours by: a model file's models and the texture and
// palette names its materials list, a texture file's textures and palettes, an animation file's
// animations; used by the search for a model's textures and animations.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "files/kinds.h"

namespace tavrik::files
{

struct dsnames {
    kind what = kind::other;
    std::vector<std::string> models; // a model file's model dictionary
    // a model file: the names its materials list, each once; a texture file: its dictionaries
    std::vector<std::string> textures, palettes;
    // a model file: the texture and palette names of each material that lists a texture ("" for
    // no palette), in model and material order
    std::vector<std::pair<std::string, std::string>> pairs;
    bool texblock = false; // a texture block that its reader reads whole: a texture file's, or a
                           // model file's own (its last, as the scene takes it)
    std::vector<std::string> anims; // an animation file's animations, every block's
};

// The names of the decompressed file `file`, by its magic. A model or texture file whose header
// its readers would refuse, and a part whose dictionary runs past the file, give no names.
dsnames readdsnames(std::span<const std::uint8_t> file);
// The same from the first bytes `head` of a file of `whole` bytes: so that the names of a large
// compressed file are read without decompressing it all. `more` is 0 when these are its names,
// else how many of its first bytes are needed to know them (an animation file's dictionaries,
// which lie near its start; the whole of a model or texture file whose header holds).
dsnames readdsnames(std::span<const std::uint8_t> head, std::uint64_t whole, std::uint64_t& more);

// How many of the model's texture and palette names the texture file `textures` holds; 0 when
// its block does not read.
std::size_t sharednames(const dsnames& model, const dsnames& textures);
// An animation of `anims` is named as one of the model file's models.
bool animates(const dsnames& anims, const dsnames& model);

} // namespace tavrik::files
