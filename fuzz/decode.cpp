// Fuzz target: texel decoding and mirroring of one material with arbitrary formats, sizes,
// palettes and data lengths. The image must have the mirrored size and every texel, and decoded
// with the DS's widening, each channel the classic one's 5-bit value widened that way.
// Input: format (low 4 bits, so that 0 and values past 7 occur too) and color0 (bit 4); width and
// height codes (low and high nibble, 0 to 7; a pair over 256 x 256 texels is brought down to that,
// since larger images take the same paths, only slower); repeat; the lengths of the texel and index
// data (16 bits each) and the palette's colour count (one byte); then the data, texels first, then
// index data, then palette colours as 4 bytes each, cut short where the input ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/decode.h"

using namespace tavrik::core;

namespace
{

std::size_t take(const std::uint8_t*& data, std::size_t& size, std::size_t n,
                 std::vector<std::uint8_t>& out)
{
    n = std::min(n, size);
    out.assign(data, data + n);
    data += n;
    size -= n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8) return 0;
    matinfo m;
    m.format = data[0] & 15;
    m.color0 = data[0] >> 4 & 1;
    int wcode = data[1] & 7, hcode = data[1] >> 4 & 7;
    while (wcode + hcode > 10)
        wcode > hcode ? --wcode : --hcode;
    m.width = 8 << wcode;
    m.height = 8 << hcode;
    m.repeat = data[2];
    std::size_t texlen = data[3] | data[4] << 8, splen = data[5] | data[6] << 8, colours = data[7];
    data += 8;
    size -= 8;
    m.texsize = static_cast<std::uint32_t>(take(data, size, texlen, m.texdata));
    take(data, size, splen, m.spdata);
    std::vector<std::uint8_t> pal;
    take(data, size, 4 * colours, pal);
    for (std::size_t k = 0; k + 4 <= pal.size(); k += 4)
        m.paldata.push_back({pal[k], pal[k + 1], pal[k + 2], pal[k + 3]});
    m.palsize = static_cast<std::uint32_t>(2 * m.paldata.size());

    image out = decodematerial(m);
    int wide = m.repeat == 7 || m.repeat == 15 ? 2 : 1,
        tall = m.repeat == 11 || m.repeat == 15 ? 2 : 1;
    if (out.width != m.width * wide || out.height != m.height * tall ||
        out.texels.size() != static_cast<std::size_t>(out.width) * out.height) {
        std::fprintf(stderr,
                     "fuzz_decode: %dx%d image with %zu texels for a %dx%d texture, repeat %d\n",
                     out.width, out.height, out.texels.size(), m.width, m.height, m.repeat);
        std::abort();
    }
    texels t{m.format, m.color0 != 0, m.width, m.height, m.texdata, m.spdata, m.paldata};
    const image classic = decodetexels(t);
    t.widen = widening::replicate;
    const image ds = decodetexels(t);
    for (std::size_t i = 0; i < ds.texels.size() && i < classic.texels.size(); ++i) {
        const rgba a = ds.texels[i], b = classic.texels[i];
        auto same = [](std::uint8_t x, std::uint8_t y) {
            return x == widen(y >> 3, widening::replicate);
        };
        if (ds.texels.size() != classic.texels.size() || !same(a.r, b.r) || !same(a.g, b.g) ||
            !same(a.b, b.b) || !same(a.a, b.a)) {
            std::fprintf(
                stderr,
                "fuzz_decode: texel %zu widened as the DS %d %d %d %d, classic %d %d %d %d\n", i,
                a.r, a.g, a.b, a.a, b.r, b.g, b.b, b.a);
            std::abort();
        }
    }
    return 0;
}
