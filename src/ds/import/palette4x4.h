// The palette of 4x4 textures: pairs of colours that blocks address, the colours of blocks
// placed in it with what is already there reused, and the texel and index data of the result.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "ds/import/block4x4.h"

namespace tavrik::ds
{

constexpr std::size_t maxpairs = 1 << 14; // a block's palette address has 14 bits

// A block as stored: its mode, the pair its colours start at, and its texels.
struct storedblock {
    unsigned mode = 0;
    std::size_t address = 0; // in pairs of colours from the palette's start
    std::uint32_t texels = 0;
};

struct palette4x4 {
    std::vector<std::uint16_t> colours; // pair k is colours 2k and 2k + 1
    // where each set of colours already lies, its colours sorted: a pair, the first three of
    // two pairs in a row, and all four
    std::map<std::array<std::uint16_t, 2>, std::size_t> pairs;
    std::map<std::array<std::uint16_t, 3>, std::size_t> threes;
    std::map<std::array<std::uint16_t, 4>, std::size_t> fours;
    std::size_t size() const
    {
        return colours.size() / 2;
    }
};

// The code's colours in the palette: where they already lie, else appended. The block's
// texels are made again for the colours' order there, widened by `w`.
storedblock place(palette4x4& p, const blocktarget& t, const blockcode& code, widening w);

// The colours a stored block reads from the palette.
std::array<std::uint16_t, 4> coloursat(std::span<const std::uint16_t> palette, std::size_t address,
                                       unsigned mode);

// The texture's texel data (a 32-bit word per block) and index data (a 16-bit word per block:
// the address, and the mode in bits 14-15), blocks in rows from the top left.
void storeblocks(std::span<const storedblock> blocks, texentry& t);

} // namespace tavrik::ds
