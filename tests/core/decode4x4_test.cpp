// Tests of decode4x4: block layout, the four modes, colour mixing, and missing data.
#include "core/decode.h"
#include "writer.h"

#include <gtest/gtest.h>

using namespace tavrik::core;

namespace
{

constexpr rgba red{248, 0, 0, 255}, blue{0, 0, 248, 255}, green{0, 248, 0, 255},
    grey{96, 96, 96, 255};

std::vector<std::uint8_t> words16(std::initializer_list<unsigned> words)
{
    std::vector<std::uint8_t> out;
    for (unsigned w : words) {
        out.push_back(std::uint8_t(w));
        out.push_back(std::uint8_t(w >> 8));
    }
    return out;
}

// One 4 x 4 block decoded with the given words and palette.
std::vector<rgba> block(std::uint32_t word, unsigned index, const std::vector<rgba>& pal)
{
    std::vector<rgba> out(16);
    decode4x4(wordbytes({word}), 4, 4, words16({index}), pal, out);
    return out;
}

// The top row of block word 0xE4 holds indices 0, 1, 2, 3; the other rows index 0.
TEST(decode4x4, modes)
{
    const std::vector<rgba> pal{red, blue, green, grey, {8, 8, 8, 255}, {16, 16, 16, 255}};
    struct modecase {
        const char* name;
        unsigned index;
        std::vector<rgba> expect;
    };
    const modecase cases[] = {
        {"mode 0", 0x0000, {red, blue, green, transparent}},
        {"mode 1 averages", 0x4000, {red, blue, {124, 0, 124, 255}, transparent}},
        {"mode 1 at address 1", 0x4001, {green, grey, {48, 172, 48, 255}, transparent}},
        {"mode 2 takes four colours", 0x8000, {red, blue, green, grey}},
        {"mode 3 mixes 5:3 and 3:5", 0xC000, {red, blue, {155, 0, 93, 255}, {93, 0, 155, 255}}},
        {"mode 3 rounds down",
         0xC002,
         {{8, 8, 8, 255}, {16, 16, 16, 255}, {11, 11, 11, 255}, {13, 13, 13, 255}}},
    };
    for (const modecase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<rgba> out = block(0xE4, c.index, pal);
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(out[std::size_t(t)], c.expect[std::size_t(t)]) << t;
        for (std::size_t i = 4; i < 16; ++i)
            EXPECT_EQ(out[i], c.expect[0]) << i;
    }
    // mode 1 of reds 8 and 16 gives 12
    EXPECT_EQ(block(0xE4, 0x4002, pal)[2], (rgba{12, 12, 12, 255}));
}

TEST(decode4x4, alltransparent)
{
    for (rgba t : block(0xFFFFFFFF, 0x0000, {red, blue, green}))
        EXPECT_EQ(t, transparent);
}

// Blocks run left to right, then down; byte r of a block word is row r of the block.
TEST(decode4x4, blockorder)
{
    std::vector<rgba> pal;
    for (int k = 0; k < 18; ++k)
        pal.push_back({std::uint8_t(8 * k), 0, 0, 255});
    // 16 x 8: 4 x 2 blocks; block k uses palette address k (colours 2k to 2k + 3), mode 2
    std::vector<std::uint8_t> tex, idx;
    for (unsigned k = 0; k < 8; ++k) {
        auto w = wordbytes({0x55AA00FFu}); // rows: index 3, 0, 2, 1
        tex.insert(tex.end(), w.begin(), w.end());
        auto i = words16({0x8000u | k});
        idx.insert(idx.end(), i.begin(), i.end());
    }
    std::vector<rgba> out(16 * 8);
    decode4x4(tex, 16, 8, idx, pal, out);
    const int rowindex[4] = {3, 0, 2, 1};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            int k = (y / 4) * 4 + x / 4;
            EXPECT_EQ(out[std::size_t(y * 16 + x)], pal[std::size_t(2 * k + rowindex[y % 4])])
                << x << "," << y;
        }
}

// Colours past the palette, and blocks past the texel or index data, show as badtexel.
TEST(decode4x4, missingdata)
{
    const std::vector<rgba> pal{red, blue, green};
    struct missingcase {
        const char* name;
        unsigned index;
        std::vector<rgba> expect;
    };
    const missingcase cases[] = {
        {"mode 2 fourth colour past palette", 0x8000, {red, blue, green, badtexel}},
        {"mode 0 third colour past palette", 0x0001, {green, badtexel, badtexel, transparent}},
        {"mode 1 mix of a missing colour", 0x4001, {green, badtexel, badtexel, transparent}},
        {"mode 3 address far past palette", 0xFFFF, {badtexel, badtexel, badtexel, badtexel}},
    };
    for (const missingcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<rgba> out = block(0xE4, c.index, pal);
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(out[std::size_t(t)], c.expect[std::size_t(t)]) << t;
    }
    EXPECT_EQ(block(0xE4, 0x0000, {})[0], badtexel);

    // 8 x 8 is four blocks; give three block words and two index words
    std::vector<rgba> out(64);
    decode4x4(wordbytes({0, 0, 0}), 8, 8, words16({0x8000, 0x8000}), pal, out);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(out[std::size_t(y * 8 + x)], y < 4 ? red : badtexel) << x << "," << y;
}

} // namespace
