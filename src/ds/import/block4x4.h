// One 4 x 4 block of the compressed format: the colours its mode shows, the search for its
// best code with colours of its own, and the exact code of a block that came from one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/records.h"
#include "ds/import/records.h"
#include "ds/import/shown.h"

namespace tavrik::ds
{

using rgb = std::array<int, 3>;

// The block's pixels as the search compares them: texels below alpha 128 are transparent;
// the others are measured by their premultiplied colour.
struct blocktarget {
    std::array<rgb, 16> colour{}; // premultiplied, 0 to 255; texel i is column i % 4 of row i / 4
    std::uint16_t clear = 0;      // bit i: texel i is transparent
    std::array<core::rgba, 16> pixel; // as given, for the exact code
};
blocktarget maketarget(const core::image& img, int bx, int by);

// The modes: 0 three colours and transparent; 1 two colours, their mean and transparent; 2 four
// colours; 3 two colours and their mixes 5:3 and 3:5.
struct blockcode {
    unsigned mode = 3;
    std::array<std::uint16_t, 4>
        colours{};            // 15-bit palette colours: 2 (modes 1 and 3), 3 (0), 4 (2)
    std::uint32_t texels = 0; // 2 bits per texel, texel 0 in the lowest
    std::int64_t error = 0;   // squared colour error of the opaque texels
};
constexpr unsigned paletteslots(unsigned mode) // colours the mode reads from the palette
{
    return mode == 2 ? 4 : mode == 0 ? 3 : 2;
}

// The four colours a mode shows, widened by `w`; index 3 of modes 0 and 1 is transparent.
std::array<core::rgba, 4> showcolours(unsigned mode, const std::array<std::uint16_t, 4>& colours,
                                      widening w);
// The texels and error of `colours` in `mode` for the target, each texel taking the colour
// nearest to it as widened by `w`: the transparent ones index 3 (the error of modes 2 and 3 is
// then past any other).
blockcode evaluate(const blocktarget& t, unsigned mode, const std::array<std::uint16_t, 4>& colours,
                   widening w = widening::replicate);

// The best code the search finds with two colours (modes 1 and 3) and with three or four
// (modes 0 and 2), under the DS's widening.
struct blockchoice {
    blockcode pair, quad;
};
blockchoice searchblock(const blocktarget& t, quality q);

// A code that shows the block's pixels exactly under widening `w`, with as few palette colours
// as it can; none when no code does.
std::optional<blockcode> exactblock(const blocktarget& t, widening w);

} // namespace tavrik::ds
