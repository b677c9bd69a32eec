// The encoded textures and palettes as the texture block writer takes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ds/import/texformat.h"

namespace tavrik::ds
{

struct texentry {
    std::string name; // at most 16 bytes, unique among the block's textures
    texformat format = texformat::direct;
    bool color0 = false;              // palette formats 2-4: palette colour 0 is transparent
    int width = 0, height = 0;        // powers of two from 8 to 1024
    std::vector<std::uint8_t> texels; // texelbytes(format, width, height)
    std::vector<std::uint8_t> index;  // 4x4 only: one 16-bit word per block, low byte first
};

struct palentry {
    std::string name;                   // at most 16 bytes, unique among the block's palettes
    std::vector<std::uint16_t> colours; // 15-bit colours: red in bits 0-4, green 5-9, blue 10-14
    bool fourcolour = false;            // only 4-colour textures use it
};

// Textures encoded together, and the one palette that they all index.
struct encodedgroup {
    std::vector<texentry> textures;     // in the order of their images; their names left empty
    std::vector<std::uint16_t> palette; // empty for direct textures
};

// How hard the encoders search: `fast` for a quick result, `best` for the most they find.
enum class quality { fast, best };

} // namespace tavrik::ds
