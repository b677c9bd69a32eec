// The widenings, and showtexture: the texel decoder on a widened palette, with the alphas and
// direct colours that it widens by a shift widened again.
#include "ds/import/shown.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace tavrik::ds
{

std::uint8_t widen5(unsigned v, widening w)
{
    v &= 31;
    return std::uint8_t(w == widening::replicate ? v << 3 | v >> 2 : v << 3);
}

std::uint8_t widen3(unsigned a, widening w)
{
    a &= 7;
    return widen5(a << 2 | a >> 1, w);
}

core::rgba widencolour(std::uint16_t colour, widening w)
{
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
    std::array<std::array<std::uint8_t, 256>, 2> t{};
    for (widening w : allwidenings)
        for (int v = 0; v < 256; ++v)
            t[std::size_t(w)][std::size_t(v)] = std::uint8_t(nearest<levels, widen>(v, w));
    return t;
}

} // namespace

unsigned nearest5(int v, widening w)
{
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
    std::vector<core::rgba> colours;
    colours.reserve(palette.size());
    for (std::uint16_t c : palette)
        colours.push_back(widencolour(c, w));
    core::image img = core::decodetexels(
        {int(t.format), t.color0, t.width, t.height, t.texels, t.index, colours});
    if (w == widening::shift) return img;
    // the decoder widens these by a shift: v8 >> 3 gives the 5-bit value back
    switch (t.format) {
    case texformat::a3i5:
        for (core::rgba& c : img.texels)
            c.a = widen3(c.a >> 5, w);
        break;
    case texformat::a5i3:
        for (core::rgba& c : img.texels)
            c.a = widen5(c.a >> 3, w);
        break;
    case texformat::direct:
        for (core::rgba& c : img.texels)
            c = {widen5(c.r >> 3, w), widen5(c.g >> 3, w), widen5(c.b >> 3, w), c.a};
        break;
    default:
        break;
    }
    return img;
}

} // namespace tavrik::ds
