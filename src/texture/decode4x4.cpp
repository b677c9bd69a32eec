// decode4x4: the compressed format 5, 4 x 4 texel blocks with a palette address and a mode
// each; decodematerial calls it.
#include "texture/decode.h"

#include <algorithm>
#include <array>

namespace {

// Red, green and blue mixed as (wa x a + wb x b) / (wa + wb); such a colour is opaque.
// A mix of a colour that the palette does not have is missing too.
rgba mix(rgba a, rgba b, int wa, int wb)
{
    if (a == badtexel || b == badtexel) return badtexel;
    int n = wa + wb;
    return {std::uint8_t((wa * a.r + wb * b.r) / n), std::uint8_t((wa * a.g + wb * b.g) / n),
            std::uint8_t((wa * a.b + wb * b.b) / n), 255};
}

// The four colours of a block from its index word.
std::array<rgba, 4> blockcolours(unsigned index, std::span<const rgba> pal)
{
    std::size_t p = 2 * std::size_t(index & 0x3FFF);
    auto at = [&](std::size_t k) { return p + k < pal.size() ? pal[p + k] : badtexel; };
    rgba c0 = at(0), c1 = at(1);
    switch (index >> 14) {
    case 0: return {c0, c1, at(2), transparent};
    case 1: return {c0, c1, mix(c0, c1, 1, 1), transparent};
    case 2: return {c0, c1, at(2), at(3)};
    default: return {c0, c1, mix(c0, c1, 5, 3), mix(c0, c1, 3, 5)};
    }
}

}  // namespace

// A block whose texel word or index word lies past the data is badtexel throughout; so are
// texels of a width or height that is not a multiple of 4 (the reader gives multiples of 8).
void decode4x4(std::span<const std::uint8_t> texdata, int width, int height,
               std::span<const std::uint8_t> spdata, std::span<const rgba> pal, std::span<rgba> out)
{
    std::fill(out.begin(), out.end(), badtexel);
    if (width <= 0 || height <= 0) return;
    const std::size_t bw = std::size_t(width) / 4, bh = std::size_t(height) / 4;
    const std::size_t have = std::min({bw * bh, texdata.size() / 4, spdata.size() / 2});
    for (std::size_t k = 0; k < have; ++k) {
        std::uint32_t word = texdata[4 * k] | texdata[4 * k + 1] << 8 | texdata[4 * k + 2] << 16 |
                             std::uint32_t(texdata[4 * k + 3]) << 24;
        std::array<rgba, 4> c = blockcolours(spdata[2 * k] | spdata[2 * k + 1] << 8, pal);
        rgba* row = out.data() + (k / bw) * 4 * width + (k % bw) * 4;
        for (int y = 0; y < 4; ++y, row += width, word >>= 8)
            for (int x = 0; x < 4; ++x) row[x] = c[(word >> (2 * x)) & 3];
    }
}
