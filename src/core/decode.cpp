// The per-texel formats (1 to 4, 6, 7) and decodematerial, which picks the decoder,
// prepares the palette and mirrors; maketexture and tavrik-textures call it.
#include "core/decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tavrik::core
{

namespace
{

// Texels [have, end) got no data: they show as badtexel.
void fillmissing(std::span<rgba> out, std::size_t have)
{
    std::fill(out.begin() + std::min(have, out.size()), out.end(), badtexel);
}

std::size_t texelcount(int width, int height)
{
    return width > 0 && height > 0 ? std::size_t(width) * std::size_t(height) : 0;
}

// The texels of each byte value, in the order the byte holds them.
template <std::size_t perbyte> using bytetable = std::array<std::array<rgba, perbyte>, 256>;

// Every byte of texdata looked up in its table; texels past the data are badtexel.
template <std::size_t perbyte>
void expandbytes(std::span<const std::uint8_t> texdata, const bytetable<perbyte>& lut,
                 std::span<rgba> out)
{
    const std::size_t have = std::min(out.size(), texdata.size() * perbyte);
    const std::size_t whole = have / perbyte;
    const std::uint8_t* from = texdata.data();
    rgba* to = out.data();
    std::size_t j = 0;
    if constexpr (perbyte == 1) // four texels gathered for one wide store
        for (; j + 4 <= whole; j += 4, to += 4) {
            const std::array<rgba, 4> q{lut[from[j]][0], lut[from[j + 1]][0], lut[from[j + 2]][0],
                                        lut[from[j + 3]][0]};
            std::copy_n(q.data(), 4, to);
        }
    for (; j < whole; ++j, to += perbyte)
        std::copy_n(lut[from[j]].data(), perbyte, to);
    if (have > whole * perbyte) std::copy_n(lut[from[whole]].data(), have - whole * perbyte, to);
    fillmissing(out, have);
}

// Formats 1 and 6: colour from the low `indexbits` of a byte, alpha from the rest. A3I5's
// 3-bit alpha becomes 5 bits as on the DS before it is widened.
void decodealpha(std::span<const std::uint8_t> texdata, std::span<const rgba> pal, int indexbits,
                 widening w, std::span<rgba> out)
{
    bytetable<1> lut;
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned a = b >> indexbits, k = b & ((1u << indexbits) - 1);
        rgba c = widened(colourat(pal, k), w);
        if (k < pal.size()) c.a = widen(indexbits == 5 ? alpha5of3(a) : a, w);
        lut[b][0] = c;
    }
    expandbytes<1>(texdata, lut, out);
}

// Formats 2, 3 and 4: `bits`-bit indices, the first texel of a byte in its lowest bits.
template <int bits>
void decodeindexed(std::span<const std::uint8_t> texdata, std::span<const rgba> pal, widening w,
                   std::span<rgba> out)
{
    constexpr std::size_t perbyte = 8 / bits;
    constexpr unsigned mask = (1u << bits) - 1;
    bytetable<perbyte> lut;
    for (unsigned b = 0; b < 256; ++b)
        for (std::size_t k = 0; k < perbyte; ++k)
            lut[b][k] = widened(colourat(pal, (b >> (bits * k)) & mask), w);
    expandbytes<perbyte>(texdata, lut, out);
}

// Direct texels [0, n) of `out` from their 15-bit words at `from`, each channel widened by
// `w`: eight at a time in vectors of words, the rest one by one.
void directtexels(const std::uint8_t* from, std::size_t n, widening w, rgba* out)
{
    using words = std::uint32_t __attribute__((vector_size(32)));
    using halves = std::uint16_t __attribute__((vector_size(16)));
    constexpr bool little = std::endian::native == std::endian::little;
    // where channel k of a texel lies in the word that holds it in memory
    constexpr auto at = [](int k) { return little ? 8 * k : 24 - 8 * k; };
    const bool ds = w == widening::replicate;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        halves h;
        std::memcpy(&h, from + 2 * i, sizeof h);
        if constexpr (!little) h = h << 8 | h >> 8;
        const words v = __builtin_convertvector(h, words);
        words t = (v & 31) << (3 + at(0)) | (v >> 5 & 31) << (3 + at(1)) |
                  (v >> 10 & 31) << (3 + at(2)) | (v >> 15) * (0xFFu << at(3));
        if (ds) rewiden(t);
        std::memcpy(static_cast<void*>(out + i), &t, sizeof t);
    }
    for (; i < n; ++i) {
        const unsigned v = from[2 * i] | from[2 * i + 1] << 8;
        out[i] = {widen(v, w), widen(v >> 5, w), widen(v >> 10, w),
                  std::uint8_t(v & 0x8000 ? 255 : 0)};
    }
}

} // namespace

const char* formatname(int format)
{
    static constexpr const char* names[] = {"",          "A3I5",      "4-Color", "16-Color",
                                            "256-Color", "4x4-Texel", "A5I3",    "Direct Texture"};
    return format >= 1 && format <= 7 ? names[format] : "Unknown";
}

void decodea3i5(std::span<const std::uint8_t> texdata, int, int, std::span<const std::uint8_t>,
                std::span<const rgba> pal, std::span<rgba> out, widening w)
{
    decodealpha(texdata, pal, 5, w, out);
}

void decode4color(std::span<const std::uint8_t> texdata, int, int, std::span<const std::uint8_t>,
                  std::span<const rgba> pal, std::span<rgba> out, widening w)
{
    decodeindexed<2>(texdata, pal, w, out);
}

void decode16color(std::span<const std::uint8_t> texdata, int, int, std::span<const std::uint8_t>,
                   std::span<const rgba> pal, std::span<rgba> out, widening w)
{
    decodeindexed<4>(texdata, pal, w, out);
}

void decode256color(std::span<const std::uint8_t> texdata, int, int, std::span<const std::uint8_t>,
                    std::span<const rgba> pal, std::span<rgba> out, widening w)
{
    decodeindexed<8>(texdata, pal, w, out);
}

void decodea5i3(std::span<const std::uint8_t> texdata, int, int, std::span<const std::uint8_t>,
                std::span<const rgba> pal, std::span<rgba> out, widening w)
{
    decodealpha(texdata, pal, 3, w, out);
}

// 15-bit colour words, little-endian; bit 15 is the alpha bit.
void decodedirect(std::span<const std::uint8_t> texdata, int, int, std::span<const std::uint8_t>,
                  std::span<const rgba>, std::span<rgba> out, widening w)
{
    const std::size_t have = std::min(out.size(), texdata.size() / 2);
    directtexels(texdata.data(), have, w, out.data());
    fillmissing(out, have);
}

image decodetexels(const texels& t, std::size_t room)
{
    static constexpr decoder decoders[] = {nullptr,        decodea3i5, decode4color, decode16color,
                                           decode256color, decode4x4,  decodea5i3,   decodedirect};
    static constexpr std::size_t bits[] = {0, 8, 2, 4, 8, 2, 8, 16}; // per texel in texdata
    image img;
    img.width = std::max(t.width, 0);
    img.height = std::max(t.height, 0);
    const std::size_t w = std::size_t(img.width), h = std::size_t(img.height);
    const std::size_t count = texelcount(img.width, img.height);
    img.texels.reserve(room * count);
    if (t.format < 1 || t.format > 7) {
        img.texels.assign(count, badtexel);
        return img;
    }

    // colour-0 transparency on a copy of the 4, 16 or 256 colours that the format can reach
    std::vector<rgba> clearzero;
    std::span<const rgba> pal = t.palette;
    if (t.color0 && t.format >= 2 && t.format <= 4 && !pal.empty()) {
        clearzero.assign(pal.begin(), pal.begin() + std::min<std::size_t>(pal.size(), 256));
        clearzero[0] = transparent;
        pal = clearzero;
    }
    // A band of rows at a time into a buffer small enough to stay in the cache, then appended,
    // so that the image itself is written once. Bands are whole rows of 4 x 4 blocks and start
    // on whole bytes of texdata; a width that is no multiple of 8 is decoded in one band.
    const std::size_t band = w && w % 8 == 0 ? std::max<std::size_t>(4, 16384 / w / 4 * 4) : h;
    std::vector<rgba> part(std::min(band, h) * w);
    auto from = [](std::span<const std::uint8_t> data, std::size_t offset) {
        return data.subspan(std::min(offset, data.size()));
    };
    for (std::size_t y = 0; y < h; y += band) {
        const std::size_t rows = std::min(band, h - y), first = y * w;
        const std::span<rgba> out(part.data(), rows * w);
        decoders[t.format](from(t.texdata, first * bits[t.format] / 8), img.width, int(rows),
                           from(t.spdata, first / 8), pal, out, t.widen);
        img.texels.insert(img.texels.end(), out.begin(), out.end());
    }
    return img;
}

image decodematerial(const matinfo& m)
{
    // room for the mirrored image, so that mirrorimage needs no second buffer
    const std::size_t room = m.repeat == 15 ? 4 : m.repeat == 7 || m.repeat == 11 ? 2 : 1;
    return mirrorimage(decodetexels({m.format, m.color0 != 0 && m.format != 2, m.width, m.height,
                                     m.texdata, m.spdata, m.paldata},
                                    room),
                       m.repeat);
}

} // namespace tavrik::core
