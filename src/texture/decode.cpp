// The per-texel formats (1 to 4, 6, 7) and decodematerial, which picks the decoder,
// prepares the palette and mirrors; maketexture and tavrik-textures call it.
#include "texture/decode.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

// Texels [have, end) got no data: they show as badtexel.
void fillmissing(std::span<rgba> out, std::size_t have)
{
    std::fill(out.begin() + std::min(have, out.size()), out.end(), badtexel);
}

std::size_t texelcount(int width, int height)
{
    return width > 0 && height > 0 ? std::size_t(width) * std::size_t(height) : 0;
}

// Formats 1 and 6 in one table of 256 texel bytes: colour from the low bits, alpha from the high.
void decodealpha(std::span<const std::uint8_t> texdata, std::span<const rgba> pal, int indexbits,
                 std::span<rgba> out)
{
    std::array<rgba, 256> lut;
    for (int b = 0; b < 256; ++b) {
        int a = b >> indexbits;
        rgba c = pal[b & ((1 << indexbits) - 1)];
        if (c != badtexel) c.a = std::uint8_t(indexbits == 5 ? ((a << 2) + (a >> 1)) << 3 : a << 3);
        lut[b] = c;
    }
    std::size_t have = std::min(out.size(), texdata.size());
    for (std::size_t i = 0; i < have; ++i) out[i] = lut[texdata[i]];
    fillmissing(out, have);
}

// Formats 2, 3 and 4: `bits`-bit indices, the first texel of a byte in its lowest bits.
// Every byte value is looked up once in a table of the texels it stands for.
template <int bits> void decodeindexed(std::span<const std::uint8_t> texdata, std::span<const rgba> pal,
                                       std::span<rgba> out)
{
    constexpr std::size_t perbyte = 8 / bits;
    constexpr unsigned mask = (1u << bits) - 1;
    std::array<std::array<rgba, perbyte>, 256> lut;
    for (unsigned b = 0; b < 256; ++b)
        for (std::size_t k = 0; k < perbyte; ++k) lut[b][k] = pal[(b >> (bits * k)) & mask];

    const std::size_t have = std::min(out.size(), texdata.size() * perbyte);
    const std::size_t whole = have / perbyte;
    rgba* to = out.data();
    for (std::size_t j = 0; j < whole; ++j, to += perbyte) std::copy_n(lut[texdata[j]].data(), perbyte, to);
    std::copy_n(lut[whole < texdata.size() ? texdata[whole] : 0].data(), have - whole * perbyte, to);
    fillmissing(out, have);
}

// The palette as a format of `reach` indices sees it: badtexel past the file's colours,
// and colour 0 transparent when the material asks for it.
std::vector<rgba> lookuptable(const std::vector<rgba>& pal, std::size_t reach, bool color0)
{
    std::vector<rgba> lut(reach, badtexel);
    std::copy_n(pal.begin(), std::min(reach, pal.size()), lut.begin());
    if (color0 && !pal.empty()) lut[0] = transparent;
    return lut;
}

}  // namespace

const char* formatname(int format)
{
    static constexpr const char* names[] = {"",          "A3I5", "4-Color", "16-Color", "256-Color",
                                            "4x4-Texel", "A5I3", "Direct Texture"};
    return format >= 1 && format <= 7 ? names[format] : "Unknown";
}

void decodea3i5(std::span<const std::uint8_t> texdata, int, int, std::span<const std::uint8_t>,
                std::span<const rgba> pal, std::span<rgba> out)
{
    decodealpha(texdata, pal, 5, out);
}

void decode4color(std::span<const std::uint8_t> texdata, int, int, std::span<const std::uint8_t>,
                  std::span<const rgba> pal, std::span<rgba> out)
{
    decodeindexed<2>(texdata, pal, out);
}

void decode16color(std::span<const std::uint8_t> texdata, int, int, std::span<const std::uint8_t>,
                   std::span<const rgba> pal, std::span<rgba> out)
{
    decodeindexed<4>(texdata, pal, out);
}

void decode256color(std::span<const std::uint8_t> texdata, int, int, std::span<const std::uint8_t>,
                    std::span<const rgba> pal, std::span<rgba> out)
{
    decodeindexed<8>(texdata, pal, out);
}

void decodea5i3(std::span<const std::uint8_t> texdata, int, int, std::span<const std::uint8_t>,
                std::span<const rgba> pal, std::span<rgba> out)
{
    decodealpha(texdata, pal, 3, out);
}

// 15-bit colour words, little-endian; bit 15 is the alpha bit. Each byte of a word gives
// its own bits of the texel, so a texel is the bitwise or of one table entry per byte.
void decodedirect(std::span<const std::uint8_t> texdata, int, int, std::span<const std::uint8_t>,
                  std::span<const rgba>, std::span<rgba> out)
{
    std::array<std::uint32_t, 256> fromlow, fromhigh;
    for (unsigned b = 0; b < 256; ++b) {
        const rgba low{std::uint8_t(b << 3), std::uint8_t(b >> 5 << 3), 0, 0};
        const rgba high{0, std::uint8_t((b & 3) << 6), std::uint8_t(b >> 2 << 3), std::uint8_t(b & 0x80 ? 255 : 0)};
        fromlow[b] = std::bit_cast<std::uint32_t>(low);
        fromhigh[b] = std::bit_cast<std::uint32_t>(high);
    }
    const std::size_t have = std::min(out.size(), texdata.size() / 2);
    const std::uint8_t* from = texdata.data();
    for (std::size_t i = 0; i < have; ++i, from += 2) {
        out[i] = std::bit_cast<rgba>(fromlow[from[0]] | fromhigh[from[1]]);
    }
    fillmissing(out, have);
}

image decodematerial(const matinfo& m)
{
    struct formatinfo {
        decoder decode;
        std::size_t reach;  // palette indices the format can name; 0: no palette lookup table
        bool color0;        // colour-0 transparency applies
    };
    static constexpr formatinfo formats[] = {
        {nullptr, 0, false},        {decodea3i5, 32, false}, {decode4color, 4, false},
        {decode16color, 16, true},  {decode256color, 256, true}, {decode4x4, 0, false},
        {decodea5i3, 8, false},     {decodedirect, 0, false},
    };

    image img;
    img.width = std::max(m.width, 0);
    img.height = std::max(m.height, 0);
    const std::size_t count = texelcount(img.width, img.height);
    // room for the mirrored image, so that mirrorimage needs no second buffer
    img.texels.reserve(m.repeat == 15 ? 4 * count : m.repeat == 7 || m.repeat == 11 ? 2 * count : count);
    img.texels.assign(count, badtexel);
    if (m.format < 1 || m.format > 7) return mirrorimage(std::move(img), m.repeat);

    const formatinfo& f = formats[m.format];
    std::vector<rgba> lut;
    std::span<const rgba> pal = m.paldata;
    if (f.reach) {
        lut = lookuptable(m.paldata, f.reach, f.color0 && m.color0 != 0);
        pal = lut;
    }
    f.decode(m.texdata, img.width, img.height, m.spdata, pal, img.texels);
    return mirrorimage(std::move(img), m.repeat);
}
