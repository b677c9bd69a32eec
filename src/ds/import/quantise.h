// The colour quantiser: median cut then k-means in Oklab, to a palette of 15-bit colours; and
// the mapping of pixels to the nearest palette colour, with optional error diffusion.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/decode.h"

namespace tavrik::ds
{

// A colour to be represented and how much it counts (pixels, times how much they are seen).
struct weighted {
    core::rgba colour; // alpha is not read
    float weight = 1;
};

// At most `count` distinct 15-bit colours (fewer when the colours need fewer) that represent
// `colours` with the least weighted Oklab error the search finds, as the DS shows them;
// `thorough` runs k-means until it settles rather than for two rounds. Ordered by lightness.
std::vector<std::uint16_t> quantise(std::span<const weighted> colours, std::size_t count,
                                    bool thorough);

// For each pixel of `img` whose `use` flag is set, the index of the colour of `palette`
// nearest to it in Oklab; with `dither`, Floyd-Steinberg error diffusion in Oklab over the
// used pixels, in serpentine rows. Unused pixels get index 0.
std::vector<std::size_t> mapcolours(const core::image& img, std::span<const std::uint8_t> use,
                                    std::span<const std::uint16_t> palette, bool dither);

} // namespace tavrik::ds
