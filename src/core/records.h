// The records both readings share: the format's fixed sizes, colours, and the texture block's
// entries as its reader gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrik::core
{

constexpr std::size_t namelen = 16; // names are stored in 16 bytes, NUL-padded when shorter
constexpr int slotcount = 31;       // matrix stack slots 0 to 30

struct rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const rgba&) const = default;
};
constexpr rgba transparent{255, 255, 255, 0};

// A material of a model, or an entry of a texture table (texture i and palette i).
struct matinfo {
    std::string texname;
    std::uint32_t texoffset = 0; // absolute offset of the texel data
    std::uint32_t texsize = 0;   // in a table entry, 0 once binding has taken the texture
    std::uint16_t format = 0;    // 0: no texture; 1..7 texel formats
    std::uint16_t color0 = 0;    // 1: palette colour 0 is transparent
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> texdata; // texsize raw texel bytes
    std::vector<std::uint8_t> spdata;  // format 5 only: texsize / 2 bytes of block index words

    std::string palname;
    std::uint32_t paloffset = 0; // absolute offset of the palette colours
    std::uint32_t palsize = 0;   // bytes in the file; in a table entry, 0 once bound
    std::vector<rgba> paldata;   // palsize / 2 colours

    std::uint16_t repeat = 0; // repeat/flip byte of a material
};

// A texture block as its reader gives it: entry i holds texture i and palette i.
struct texturetable {
    std::vector<matinfo> entries;
    int texnum = 0, palnum = 0;
};

} // namespace tavrik::core
