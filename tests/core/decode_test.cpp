// Tests of the per-texel formats, colour-0 transparency, the fallback for missing data,
// and mirroring, through decodematerial.
#include "core/decode.h"

#include <gtest/gtest.h>

using namespace tavrik::core;

namespace
{

constexpr rgba red{248, 0, 0, 255}, green{0, 248, 0, 255}, blue{0, 0, 248, 255};
constexpr rgba grey{8, 16, 24, 255};

std::vector<rgba> palette8()
{
    return {grey,
            red,
            green,
            blue,
            {8, 8, 8, 255},
            {40, 48, 56, 255},
            {64, 64, 64, 255},
            {248, 248, 248, 255}};
}

matinfo material(int format, int width, int height, std::vector<std::uint8_t> texdata,
                 std::vector<rgba> pal)
{
    matinfo m;
    m.format = std::uint16_t(format);
    m.width = width;
    m.height = height;
    m.texsize = std::uint32_t(texdata.size());
    m.texdata = std::move(texdata);
    m.paldata = std::move(pal);
    return m;
}

rgba withalpha(rgba c, int a)
{
    c.a = std::uint8_t(a);
    return c;
}

struct texelcase {
    const char* name;
    int format;
    std::vector<std::uint8_t> texdata; // an 8 x 8 texture's data starts with these bytes
    std::vector<rgba> expect;          // its first texels
};

TEST(decodematerial, formats)
{
    const auto pal = palette8();
    const texelcase cases[] = {
        {"A3I5 alpha steps",
         1,
         {0xE5, 0x25, 0x05, 0x45, 0x65, 0x85, 0xA5, 0xC5},
         {withalpha(pal[5], 248), withalpha(pal[5], 32), withalpha(pal[5], 0),
          withalpha(pal[5], 72), withalpha(pal[5], 104), withalpha(pal[5], 144),
          withalpha(pal[5], 176), withalpha(pal[5], 216)}},
        {"4-Color low bits first",
         2,
         {0xE4, 0x1B},
         {pal[0], pal[1], pal[2], pal[3], pal[3], pal[2], pal[1], pal[0]}},
        {"16-Color low nibble first", 3, {0x21, 0x07}, {pal[1], pal[2], pal[7], pal[0]}},
        {"256-Color", 4, {3, 0, 7, 1}, {pal[3], pal[0], pal[7], pal[1]}},
        {"A5I3",
         6,
         {0xFF, 0x08, 0x81},
         {withalpha(pal[7], 248), withalpha(pal[0], 8), withalpha(pal[1], 128)}},
        {"Direct Texture",
         7,
         {0x1F, 0x80, 0x1F, 0x00, 0xE0, 0x83, 0x00, 0xFC, 0xFF, 0xFF},
         {red, withalpha(red, 0), green, blue, {248, 248, 248, 255}}},
    };
    for (const texelcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> data(64 * 2, 0); // enough for every format; rest index 0
        std::copy(c.texdata.begin(), c.texdata.end(), data.begin());
        image img = decodematerial(material(c.format, 8, 8, data, pal));
        ASSERT_EQ(img.width, 8);
        ASSERT_EQ(img.height, 8);
        ASSERT_EQ(img.texels.size(), 64u);
        for (std::size_t i = 0; i < c.expect.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(img.texels[i], c.expect[i]);
        }
    }
}

// Colour 0 turns transparent for 16 and 256 colours only; the palette itself stays as it was.
TEST(decodematerial, colourzero)
{
    struct zerocase {
        const char* name;
        int format;
        std::vector<std::uint8_t> data;
        rgba zero;
    };
    const zerocase cases[] = {
        {"16-Color", 3, std::vector<std::uint8_t>(32, 0x10), transparent},
        {"256-Color", 4, {0, 1}, transparent},
        {"4-Color keeps colour 0", 2, std::vector<std::uint8_t>(16, 0x04), grey},
        {"A3I5 takes alpha from the texel", 1, {0xE0, 1}, grey},
        {"A5I3 takes alpha from the texel", 6, {0xF8, 1}, grey},
    };
    for (const zerocase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> data = c.data;
        data.resize(128, 0);
        matinfo m = material(c.format, 8, 8, data, palette8());
        m.color0 = 1;
        image img = decodematerial(m);
        rgba zero = img.texels[0];
        if (c.format == 1 || c.format == 6) zero.a = 255;
        EXPECT_EQ(zero, c.zero);
        EXPECT_EQ(img.texels[1],
                  c.format == 1 || c.format == 6 ? withalpha(red, img.texels[1].a) : red);
        EXPECT_EQ(m.paldata[0], grey);

        m.color0 = 0;
        EXPECT_EQ(decodematerial(m).texels[0].r, grey.r);
    }
}

// Data the file does not give shows as badtexel; nothing past a buffer is read.
TEST(decodematerial, missingdata)
{
    struct missingcase {
        const char* name;
        int format;
        std::vector<std::uint8_t> data;
        std::vector<rgba> pal;
        std::size_t good; // texels decoded from the file before the first badtexel
        std::size_t bad;  // badtexels after them (the rest of the 8 x 8 image is not checked)
    };
    const auto pal = palette8();
    const std::vector<rgba> pal4(pal.begin(), pal.begin() + 4);
    const missingcase cases[] = {
        {"no palette", 3, std::vector<std::uint8_t>(32, 0x11), {}, 0, 64},
        {"no palette with colour 0", 3, std::vector<std::uint8_t>(32, 0), {}, 0, 64},
        {"16-Color index past palette", 3, {0x32, 0x54}, pal4, 2, 2},
        {"256-Color index past palette", 4, {7, 8, 255}, pal, 1, 2},
        {"A3I5 index past palette", 1, {0xE7, 0xE8}, pal, 1, 1},
        {"A5I3 with half a palette", 6, {0x03, 0x04}, pal4, 1, 1},
        {"256-Color data short", 4, std::vector<std::uint8_t>(40, 1), pal, 40, 24},
        {"4-Color data short", 2, std::vector<std::uint8_t>(3, 0x55), pal, 12, 52},
        {"Direct data odd length", 7, std::vector<std::uint8_t>(7, 0x80), {}, 3, 61},
        {"no texel data", 4, {}, pal, 0, 64},
    };
    for (const missingcase& c : cases) {
        SCOPED_TRACE(c.name);
        matinfo m = material(c.format, 8, 8, c.data, c.pal);
        m.color0 = 1;
        image img = decodematerial(m);
        ASSERT_EQ(img.texels.size(), 64u);
        for (std::size_t i = 0; i < c.good; ++i)
            EXPECT_NE(img.texels[i], badtexel) << i;
        for (std::size_t i = c.good; i < c.good + c.bad; ++i)
            EXPECT_EQ(img.texels[i], badtexel) << i;
    }
}

// An 8 x 8 image whose texel (x, y) is unique, mirrored by each repeat value.
TEST(mirrorimage, repeatvalues)
{
    image src{8, 8, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            src.texels.push_back({std::uint8_t(x), std::uint8_t(y), 0, 255});
    auto at = [](const image& img, int x, int y) {
        return img.texels[std::size_t(y * img.width + x)];
    };

    struct mirrorcase {
        const char* name;
        int repeat;
        int width, height;
    };
    const mirrorcase cases[] = {{"7 across", 7, 16, 8},    {"11 down", 11, 8, 16},
                                {"15 both", 15, 16, 16},   {"3 unmirrored", 3, 8, 8},
                                {"0 unmirrored", 0, 8, 8}, {"23 unmirrored", 23, 8, 8}};
    for (const mirrorcase& c : cases) {
        SCOPED_TRACE(c.name);
        image img = mirrorimage(src, c.repeat);
        ASSERT_EQ(img.width, c.width);
        ASSERT_EQ(img.height, c.height);
        ASSERT_EQ(img.texels.size(), std::size_t(c.width * c.height));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                int sx = x < 8 ? x : 15 - x, sy = y < 8 ? y : 15 - y;
                ASSERT_EQ(at(img, x, y), at(src, sx, sy)) << x << "," << y;
            }
    }
    image both = mirrorimage(src, 15);
    EXPECT_EQ(at(both, 15, 15), at(src, 0, 0));
    EXPECT_EQ(at(both, 8, 8), at(src, 7, 7));
}

// decodematerial mirrors, and the image size is the mirrored one.
TEST(decodematerial, mirrors)
{
    matinfo m = material(2, 8, 8, std::vector<std::uint8_t>(16, 0xE4), palette8());
    m.repeat = 7;
    image img = decodematerial(m);
    ASSERT_EQ(img.width, 16);
    ASSERT_EQ(img.height, 8);
    EXPECT_EQ(img.texels[8], palette8()[3]);
    EXPECT_EQ(img.texels[15], palette8()[0]);
    EXPECT_EQ(m.width, 8); // the material is left alone
}

TEST(formatname, names)
{
    const char* expect[] = {"A3I5",      "4-Color", "16-Color",      "256-Color",
                            "4x4-Texel", "A5I3",    "Direct Texture"};
    for (int f = 1; f <= 7; ++f)
        EXPECT_STREQ(formatname(f), expect[f - 1]);
}

} // namespace

namespace
{

// A wide texture is decoded a band of rows at a time: the result equals one decoder call
// over the whole image, also where the data stops in the middle of a band.
TEST(decodematerial, bandsmatchonecall)
{
    const decoder decoders[] = {nullptr,        decodea3i5, decode4color, decode16color,
                                decode256color, decode4x4,  decodea5i3,   decodedirect};
    const int bits[] = {0, 8, 2, 4, 8, 2, 8, 16};
    std::vector<rgba> pal;
    for (int k = 0; k < 300; ++k)
        pal.push_back({std::uint8_t(8 * (k % 32)), std::uint8_t(k / 32 * 8), 8, 255});
    for (int format = 1; format <= 7; ++format)
        for (std::size_t keep : {100, 62, 37}) { // percent of the texel data kept
            SCOPED_TRACE(formatname(format));
            SCOPED_TRACE(keep);
            const int w = 512, h = 64;
            std::size_t size = std::size_t(w * h * bits[format] / 8) * keep / 100;
            std::vector<std::uint8_t> data(size);
            for (std::size_t i = 0; i < size; ++i)
                data[i] = std::uint8_t(i * 131 + i / 7);
            matinfo m = material(format, w, h, data, format == 7 ? std::vector<rgba>{} : pal);
            m.color0 = 1;
            if (format == 5) {
                m.spdata.resize(std::size_t(w * h / 16 * 2) * (keep > 50 ? keep - 20 : keep) / 100);
                for (std::size_t i = 0; i < m.spdata.size(); ++i)
                    m.spdata[i] = std::uint8_t(i % 2 ? i % 7 << 5 : i);
            }
            std::vector<rgba> clear = pal;
            clear[0] = transparent;
            std::vector<rgba> whole(std::size_t(w * h));
            decoders[format](m.texdata, w, h, m.spdata,
                             format == 3 || format == 4 ? clear : m.paldata, whole,
                             widening::shift);
            EXPECT_TRUE(decodematerial(m).texels == whole);
        }
}

} // namespace

namespace
{

// The 5-bit values as the DS widens them: 0 to 0, 31 to 255.
bool onwidening(std::uint8_t c)
{
    for (std::uint32_t v = 0; v < 32; ++v)
        if (widen(v, widening::replicate) == c) return true;
    return false;
}

// With the DS's widening every format gives the same 5-bit values as the classic widening
// (whose channels are those values times 8, or 4x4 mixes of them), and every channel lies on
// the DS's widening: vectors and the texels past them, whole data and data cut short.
TEST(decodetexels, dswidening)
{
    const int bits[] = {0, 8, 2, 4, 8, 2, 8, 16};
    std::vector<rgba> pal;
    for (std::uint8_t k = 0; k < 64; ++k)
        pal.push_back({std::uint8_t(8 * (k % 32)), std::uint8_t(8 * (31 - k % 32)),
                       std::uint8_t(k / 32 * 248), 255});
    for (int format = 1; format <= 7; ++format)
        for (std::size_t keep : {100, 37}) { // percent of the texel data kept
            SCOPED_TRACE(formatname(format));
            SCOPED_TRACE(keep);
            const int w = 64, h = 32;
            std::vector<std::uint8_t> data(std::size_t(w * h * bits[format] / 8) * keep / 100);
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = std::uint8_t(i * 131 + i / 7);
            std::vector<std::uint8_t> index(std::size_t(w * h / 8));
            for (std::size_t i = 0; i < index.size(); ++i)
                index[i] = std::uint8_t(i % 2 ? (i / 2 % 4) << 6 : i / 2 % 30);
            texels t{format, true, w, h, data, index, pal};
            const image classic = decodetexels(t);
            t.widen = widening::replicate;
            const image ds = decodetexels(t);
            ASSERT_EQ(ds.texels.size(), classic.texels.size());
            int off = 0;
            for (std::size_t i = 0; i < ds.texels.size(); ++i) {
                const rgba a = ds.texels[i], b = classic.texels[i];
                for (auto [x, y] : {std::pair{a.r, b.r}, {a.g, b.g}, {a.b, b.b}, {a.a, b.a}})
                    off += !onwidening(x) || x >> 3 != y >> 3;
            }
            EXPECT_EQ(off, 0);
        }
}

// Exact texels of the DS's widening: full values reach 255, A3I5's 3-bit alpha reaches it
// through 5 bits, and 4x4 colours are mixed as 5-bit values before they are widened.
TEST(decodetexels, dswideningvalues)
{
    const std::vector<rgba> pal = {{248, 0, 0, 255}, {0, 0, 248, 255}, {16, 8, 0, 255}};
    struct valuecase {
        const char* name;
        int format;
        std::vector<std::uint8_t> texdata, index;
        rgba expect; // texel 0
    };
    const valuecase cases[] = {
        {"A3I5 alpha 7 is opaque", 1, {0xE0}, {}, {255, 0, 0, 255}},
        {"A3I5 alpha 3 through 5 bits (13)", 1, {0x62}, {}, {16, 8, 0, 107}},
        {"A5I3 alpha 31 is opaque", 6, {0xF9}, {}, {0, 0, 255, 255}},
        {"A5I3 alpha 16", 6, {0x80}, {}, {255, 0, 0, 132}},
        {"direct white", 7, {0xFF, 0xFF}, {}, {255, 255, 255, 255}},
        {"direct 1, 2, 3", 7, {0x41, 0x8C}, {}, {8, 16, 24, 255}},
        {"16-colour", 3, {0x01}, {}, {0, 0, 255, 255}},
        {"4x4 mode 3: 5-bit mixes, 19 and 11", 5, {2, 0, 0, 0}, {0, 0xC0}, {156, 0, 90, 255}},
        {"4x4 mode 1: (31 + 0) / 2 is 15", 5, {2, 0, 0, 0}, {0, 0x40}, {123, 0, 123, 255}},
    };
    for (const valuecase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> data(32, 0), index(2, 0);
        std::copy(c.texdata.begin(), c.texdata.end(), data.begin());
        std::copy(c.index.begin(), c.index.end(), index.begin());
        const image img = decodetexels({c.format, false, 8, 8, data, index, pal, widening::replicate});
        ASSERT_FALSE(img.texels.empty());
        EXPECT_EQ(img.texels[0], c.expect);
    }
}

} // namespace
