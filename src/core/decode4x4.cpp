// decode4x4: the compressed format 5, 4 x 4 texel blocks with a palette address and a mode
// each; decodematerial calls it.
#include "core/decode.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tavrik::core
{

namespace
{

using lanes = std::uint32_t __attribute__((vector_size(16))); // four texels side by side

constexpr std::uint32_t packed(rgba c)
{
    return std::bit_cast<std::uint32_t>(c);
}

constexpr std::uint32_t opaque = packed({0, 0, 0, 255});

// Red, green and blue of two colours mixed as (wa x a + wb x b) / 8; such a colour is opaque.
// The channels are worked on side by side, each in 16 bits of a 64-bit word.
template <unsigned wa, unsigned wb> std::uint32_t mix(std::uint32_t a, std::uint32_t b)
{
    static_assert(wa + wb == 8);
    auto spread = [](std::uint64_t c) {
        return (c & 0xFF) | (c & 0xFF00) << 8 | (c & 0xFF0000) << 16 | (c & 0xFF000000) << 24;
    };
    const std::uint64_t s = (wa * spread(a) + wb * spread(b)) >> 3;
    const std::uint64_t back =
        (s & 0xFF) | (s >> 8 & 0xFF00) | (s >> 16 & 0xFF0000) | (s >> 24 & 0xFF000000);
    return static_cast<std::uint32_t>(back) | opaque;
}

// The four colours of a block from its index word, packed; mixes of colours past the palette
// are missing too.
std::array<std::uint32_t, 4> blockcolours(unsigned index, std::span<const rgba> pal)
{
    std::array<std::uint32_t, 4> c;
    const std::size_t p = 2 * std::size_t(index & 0x3FFF), n = pal.size();
    const std::uint32_t bad = packed(badtexel), clear = packed(transparent);
    auto at = [&](std::size_t k) { return p + k < n ? packed(pal[p + k]) : bad; };
    const bool pair = p + 1 < n;
    c[0] = at(0);
    c[1] = at(1);
    switch (index >> 14) {
    case 0:
        c[2] = at(2), c[3] = clear;
        break;
    case 1:
        c[2] = pair ? mix<4, 4>(c[0], c[1]) : bad, c[3] = clear;
        break;
    case 2:
        c[2] = at(2), c[3] = at(3);
        break;
    default:
        c[2] = pair ? mix<5, 3>(c[0], c[1]) : bad, c[3] = pair ? mix<3, 5>(c[0], c[1]) : bad;
        break;
    }
    return c;
}

// Bit 8y + 2x of a block's texel word is the low index bit of texel x of row y, the next bit its
// high one: the masks of each row's low bits, its high bits being twice those.
constexpr std::array<std::array<std::uint32_t, 4>, 4> lowbits = [] {
    std::array<std::array<std::uint32_t, 4>, 4> m{};
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x)
            m[y][x] = 1u << (8 * y + 2 * x);
    return m;
}();

} // namespace

// A block whose texel word or index word lies past the data is badtexel throughout; so are
// texels of a width or height that is not a multiple of 4 (the reader gives multiples of 8).
// Each row of four texels picks its colours by masks of the texel word, in vectors of four.
void decode4x4(std::span<const std::uint8_t> texdata, int width, int height,
               std::span<const std::uint8_t> spdata, std::span<const rgba> pal, std::span<rgba> out,
               widening w)
{
    const std::size_t wide = std::size_t(std::max(width, 0)), bw = wide / 4;
    std::size_t bh = std::size_t(std::max(height, 0)) / 4;
    if (bw && bh > out.size() / (4 * wide)) bh = out.size() / (4 * wide); // never past `out`
    const std::size_t have = std::min({bw * bh, texdata.size() / 4, spdata.size() / 2});
    if (have < bw * bh || bw * 4 != wide || bh * 4 * wide != out.size())
        std::fill(out.begin(), out.end(), badtexel);
    for (std::size_t by = 0, k = 0; by < bh && k < have; ++by) {
        rgba* block = out.data() + 4 * by * wide;
        for (std::size_t bx = 0; bx < bw && k < have; ++bx, ++k, block += 4) {
            std::uint32_t word;
            std::memcpy(&word, &texdata[4 * k], sizeof word);
            if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
            const std::array<std::uint32_t, 4> c =
                blockcolours(spdata[2 * k] | spdata[2 * k + 1] << 8, pal);
            // texel = (low ? second : first) or (low ? fourth : third) as high picks
            lanes first = lanes{} + c[0], third = lanes{} + c[2];
            lanes firstsecond = lanes{} + (c[0] ^ c[1]), thirdfourth = lanes{} + (c[2] ^ c[3]);
            // Mixed first and widened after, as the DS mixes the 5-bit values. Widening works
            // on each bit apart, so that it can be done after the exclusive ors.
            if (w == widening::replicate) {
                rewiden(first), rewiden(third);
                rewiden(firstsecond), rewiden(thirdfourth);
            }
            const lanes all = lanes{} + word;
            rgba* to = block;
#pragma GCC unroll 4
            for (int y = 0; y < 4; ++y, to += wide) {
                const lanes bit = {lowbits[y][0], lowbits[y][1], lowbits[y][2], lowbits[y][3]};
                const lanes low = lanes((all & bit) != 0), high = lanes((all & (bit << 1)) != 0);
                const lanes one = first ^ (firstsecond & low), other = third ^ (thirdfourth & low);
                const lanes texels = one ^ ((one ^ other) & high);
                std::memcpy(static_cast<void*>(to), &texels, sizeof texels);
            }
        }
    }
}

} // namespace tavrik::core
