// The widenings, and showtexture: the texel decoder with the widening asked for.
#include "ds/import/shown.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace tavrik::ds
{

// Widens 5-bit and 3-bit values to 8 bits, and inverts that through tables made by trying every
// level with the same widening functions, so both directions agree under either widening.
// showtexture leaves the final widening of a texture to the decoder.
std::uint8_t widen5(unsigned v, widening w)
{
    return core::widen(v, w);
}

std::uint8_t widen3(unsigned a, widening w)
{
    return core::widen(core::alpha5of3(a), w);
}

core::rgba widencolour(std::uint16_t colour, widening w)
{
    // The shifted values still hold the channels above, so this relies on core::widen reading just
    // the low five bits.
    return {widen5(colour, w), widen5(colour >> 5, w), widen5(colour >> 10, w), 255};
}

namespace
{

template <unsigned levels, std::uint8_t (*widen)(unsigned, widening)>
unsigned nearest(int v, widening w)
{
    unsigned best = 0;
    int bestdiff = 1 << 30;
    for (unsigned k = 0; k < levels; ++k)
        if (int diff = std::abs(int(widen(k, w)) - v); diff < bestdiff) {
            best = k;
            bestdiff = diff;
        }
    return best;
}

// The nearest value for each 8-bit value, under each widening.
template <unsigned levels, std::uint8_t (*widen)(unsigned, widening)> auto nearesttables()
{
    // The widening's numeric value picks the row, so the enumerators must stay 0 and 1.
    std::array<std::array<std::uint8_t, 256>, 2> t{};
    for (widening w : allwidenings)
        for (int v = 0; v < 256; ++v)
            t[std::size_t(w)][std::size_t(v)] = std::uint8_t(nearest<levels, widen>(v, w));
    return t;
}

} // namespace

unsigned nearest5(int v, widening w)
{
    // Built on the first call, then only read. Out-of-range input is clamped: 300 is looked up as
    // 255.
    static const auto tables = nearesttables<32, widen5>();
    return tables[std::size_t(w)][std::size_t(std::clamp(v, 0, 255))];
}

unsigned nearest3(int a, widening w)
{
    static const auto tables = nearesttables<8, widen3>();
    return tables[std::size_t(w)][std::size_t(std::clamp(a, 0, 255))];
}

core::image showtexture(const texentry& t, std::span<const std::uint16_t> palette, widening w)
{
    // the palette as the palette reader gives it, which the decoder widens
    std::vector<core::rgba> colours;
    colours.reserve(palette.size());
    for (std::uint16_t c : palette)
        colours.push_back(widencolour(c, widening::shift));
    return core::decodetexels(
        {int(t.format), t.color0, t.width, t.height, t.texels, t.index, colours, w});
}

} // namespace tavrik::ds
