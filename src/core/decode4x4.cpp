// decode4x4: the compressed format 5, 4 x 4 texel blocks with a palette address and a mode
// each; decodematerial calls it.
#include "core/decode.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tavrik::core
{

namespace
{

// Red, green and blue mixed as (wa x a + wb x b) / (wa + wb); such a colour is opaque.
// A mix of a colour that the palette does not have is missing too.
template <int wa, int wb> rgba mix(rgba a, rgba b)
{
    if (a == badtexel || b == badtexel) return badtexel;
    constexpr int n = wa + wb;
    return {std::uint8_t((wa * a.r + wb * b.r) / n), std::uint8_t((wa * a.g + wb * b.g) / n),
            std::uint8_t((wa * a.b + wb * b.b) / n), 255};
}

// The four colours of a block from its index word.
void blockcolours(unsigned index, std::span<const rgba> pal, std::array<rgba, 4>& c)
{
    const std::size_t p = 2 * std::size_t(index & 0x3FFF);
    auto at = [&](std::size_t k) { return colourat(pal, p + k); };
    c[0] = at(0);
    c[1] = at(1);
    switch (index >> 14) {
    case 0:
        c[2] = at(2), c[3] = transparent;
        break;
    case 1:
        c[2] = mix<1, 1>(c[0], c[1]), c[3] = transparent;
        break;
    case 2:
        c[2] = at(2), c[3] = at(3);
        break;
    default:
        c[2] = mix<5, 3>(c[0], c[1]), c[3] = mix<3, 5>(c[0], c[1]);
        break;
    }
}

} // namespace

// A block whose texel word or index word lies past the data is badtexel throughout; so are
// texels of a width or height that is not a multiple of 4 (the reader gives multiples of 8).
void decode4x4(std::span<const std::uint8_t> texdata, int width, int height,
               std::span<const std::uint8_t> spdata, std::span<const rgba> pal, std::span<rgba> out)
{
    const std::size_t w = std::size_t(std::max(width, 0)), bw = w / 4;
    const std::size_t bh = std::size_t(std::max(height, 0)) / 4;
    const std::size_t have = std::min({bw * bh, texdata.size() / 4, spdata.size() / 2});
    if (have < bw * bh || bw * 4 != w || bh * 4 * w != out.size())
        std::fill(out.begin(), out.end(), badtexel);
    // a row of blocks at a time, its colours first, so that the texels are written in order
    std::vector<std::array<rgba, 4>> colours(bw);
    std::vector<std::uint32_t> words(bw);
    for (std::size_t by = 0; by < bh && by * bw < have; ++by) {
        const std::size_t first = by * bw, n = std::min(bw, have - first);
        for (std::size_t bx = 0; bx < n; ++bx) {
            const std::size_t k = first + bx;
            words[bx] = texdata[4 * k] | texdata[4 * k + 1] << 8 | texdata[4 * k + 2] << 16 |
                        std::uint32_t(texdata[4 * k + 3]) << 24;
            blockcolours(spdata[2 * k] | spdata[2 * k + 1] << 8, pal, colours[bx]);
        }
        for (std::size_t y = 0; y < 4; ++y) {
            rgba* to = out.data() + (4 * by + y) * w;
            for (std::size_t bx = 0; bx < n; ++bx, to += 4) {
                const std::uint32_t row = words[bx] >> (8 * y);
                const std::array<rgba, 4>& c = colours[bx];
                const std::array<rgba, 4> q{c[row & 3], c[(row >> 2) & 3], c[(row >> 4) & 3],
                                            c[(row >> 6) & 3]};
                std::copy_n(q.data(), 4, to);
            }
        }
    }
}

} // namespace tavrik::core
