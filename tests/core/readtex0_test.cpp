// The texture block reader: its dump, the table, the palette sizes, and damaged blocks.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/readtex0.h"
#include "support/capture.h"

using namespace tavrik::core;

namespace
{

// Builds texture blocks with writetex0, sometimes patches their bytes, and checks both what
// readtex0 returns and the text it prints. readblock is the one path into the reader: it puts the
// block into a file image, captures the trace and gathers the table, the two counts and the text
// in a texread. Table rows pair texture i with palette i, and the shorter list leaves its part of
// the row empty. An empty table optional means the block was refused, while the text printed up to
// that point is still there to compare.
struct texread {
    std::optional<std::vector<matinfo>> table;
    // No real count is -1, so a value still -1 after a read shows that the reader did not set it.
    int texnum = -1, palnum = -1;
    std::string out;
};

// Reads a block placed at offset 20, as in a texture file.
texread readblock(const bytes& block)
{
    // The 20 bytes in front make block offsets differ from file offsets, so a reader that forgets
    // to add the block's start is caught.
    bytes file(20 + block.size(), 0);
    std::copy(block.begin(), block.end(), file.begin() + 20);
    texread r;
    tracecapture capture;
    bytestream s{file};
    // Reading starts at block offset 4, where the block size is stored, so the block's first four
    // bytes are already passed.
    s.pos = 24;
    r.table = readtex0(s, 20, r.texnum, r.palnum, capture.sink());
    r.out = capture.text();
    return r;
}

// Each colour takes two bytes in the block, so colours(4) makes an 8-byte palette.
std::vector<std::uint16_t> colours(std::size_t n)
{
    return std::vector<std::uint16_t>(n, 0x7FFF);
}

std::uint32_t get32(const bytes& b, std::size_t at)
{
    // Little-endian. The top byte is made unsigned before its shift, since a byte of 0x80 or more
    // would otherwise reach the sign bit of int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

} // namespace

TEST(readtex0, dumpandtable)
{
    wtex0 tex;
    // A side is 8 << its size number, so 5 and 6 give 256 x 512; at 2 bits a texel that is 32768
    // bytes. The 16-letter name fills its field, leaving no room for a terminating zero.
    tex.textures = {{"sixteencharsname", 2, 5, 6, true, {}, {}},
                    {"cmp", 5, 1, 1, false, bytes(64, 0xAB), bytes(32, 0xCD)},
                    {"cmp2", 5, 1, 1, false, {}, bytes(32, 0x11)},
                    {"none", 0, 0, 0, false, {}, {}}};
    tex.palettes = {{"pa", {0x001F, 0x03E0, 0x7C00, 0xFFFF}, -1}};
    texread r = readblock(writetex0(tex));
    ASSERT_TRUE(r.table) << r.out;
    // Offsets are from the start of the file. The index data of the two format 5 textures follows
    // their texels: 0x813c + 0x40 = 0x817c, then 0x20 further for the second, half as many bytes
    // as the texels take.
    EXPECT_EQ(r.out,
              "DEBUG: blockoffset = 00000014, blocksize = 000081b0\n"
              "texnum = 4, palnum = 1\n"
              "tex  0 'sixteencharsname': offset = 000000fc size = 00008000 [W,H] = [256,512]\n"
              "tex  1 'cmp             ': offset = 000080fc size = 00000040 [W,H] = [16,16]\n"
              "tex  2 'cmp2            ': offset = 0000813c size = 00000040 [W,H] = [16,16]\n"
              "tex  3 'none            ': offset = 000080fc size = 00000000 [W,H] = [8,8]\n"
              "DEBUG: 4x4-texel spdataoffset = 0000817c, spdatasize = 00000020\n"
              "DEBUG: 4x4-texel spdataoffset = 0000819c, spdatasize = 00000020\n"
              "DEBUG: converting pal 'pa', palentry = 4\n");
    EXPECT_EQ(r.texnum, 4);
    EXPECT_EQ(r.palnum, 1);
    const std::vector<matinfo>& t = *r.table;
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].format, 2);
    EXPECT_EQ(t[0].color0, 1);
    EXPECT_EQ(t[0].texdata.size(), 32768u);
    EXPECT_EQ(t[1].texdata, bytes(64, 0xAB));
    EXPECT_EQ(t[1].spdata, bytes(32, 0xCD));
    EXPECT_EQ(t[2].spdata, bytes(32, 0x11)); // the running index position, not the texel offset
    EXPECT_TRUE(t[3].texdata.empty());
    EXPECT_EQ(t[0].palsize, 8u);
    // Red is in the low five bits and each channel is multiplied by 8: 0x001F gives 31 * 8 = 248.
    // The top bit of 0xFFFF does not change the colour or its alpha.
    EXPECT_EQ(t[0].paldata,
              (std::vector<rgba>{
                  {248, 0, 0, 255}, {0, 248, 0, 255}, {0, 0, 248, 255}, {248, 248, 248, 255}}));
    EXPECT_EQ(t[1].palsize, 0u);
    EXPECT_TRUE(t[1].palname.empty());
}

TEST(readtex0, counts)
{
    struct countcase {
        const char* name;
        int textures, palettes;
    };
    const countcase cases[] = {
        {"none", 0, 0}, {"three textures one palette", 3, 1}, {"one texture three palettes", 1, 3}};
    for (const countcase& c : cases) {
        SCOPED_TRACE(c.name);
        wtex0 tex;
        for (int i = 0; i < c.textures; ++i)
            tex.textures.push_back({"t" + std::to_string(i), 3, 0, 0, false, {}, {}});
        for (int i = 0; i < c.palettes; ++i)
            tex.palettes.push_back({"p" + std::to_string(i), colours(16), -1});
        texread r = readblock(writetex0(tex));
        ASSERT_TRUE(r.table);
        // The table is as long as the longer list; the two loops below check that the rows past
        // the shorter one have zero sizes there.
        EXPECT_EQ(r.table->size(), static_cast<std::size_t>(std::max(c.textures, c.palettes)));
        for (std::size_t i = c.textures; i < r.table->size(); ++i)
            EXPECT_EQ((*r.table)[i].texsize, 0u);
        for (std::size_t i = c.palettes; i < r.table->size(); ++i)
            EXPECT_EQ((*r.table)[i].palsize, 0u);
        if (c.textures == 0) {
            EXPECT_EQ(splitlines(r.out).size(), 2u);
        }
    }
}

// A palette ends where the nearest palette above it starts, or at the block end, whatever
// order the dictionary lists them in.
TEST(readtex0, palettesizes)
{
    struct palcase {
        const char* name;
        std::vector<wpalette> palettes;
        std::vector<int> order;
        std::vector<std::uint32_t> sizes;
    };
    // A last field of 0 puts b at the start of palette 0, so a and b both run 32 bytes up to c: an
    // equal start does not end a palette. The order lists palettes from the lowest data up: with
    // {2, 0, 1}, c takes bytes 0 to 32, a 32 to 48 and b 48 to 56, the block end.
    const palcase cases[] = {
        {"in order, shared start",
         {{"a", colours(16), -1}, {"b", {}, 0}, {"c", colours(8), -1}},
         {},
         {32, 32, 16}},
        {"reversed",
         {{"a", colours(4), -1}, {"b", colours(8), -1}, {"c", colours(16), -1}},
         {2, 1, 0},
         {8, 16, 32}},
        {"last lies lowest",
         {{"a", colours(8), -1}, {"b", colours(4), -1}, {"c", colours(16), -1}},
         {2, 0, 1},
         {16, 8, 32}},
    };
    for (const palcase& c : cases) {
        SCOPED_TRACE(c.name);
        wtex0 tex;
        tex.palettes = c.palettes;
        tex.palorder = c.order;
        texread r = readblock(writetex0(tex));
        ASSERT_TRUE(r.table) << r.out;
        std::string lines;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ((*r.table)[i].palsize, c.sizes[i]) << i;
            EXPECT_EQ((*r.table)[i].paldata.size(), c.sizes[i] / 2);
            // The last palette listed gets no size line in the dump, so its size is checked
            // through the table only.
            if (i + 1 < c.sizes.size())
                lines +=
                    "pal '" + c.palettes[i].name + "' size = " + std::to_string(c.sizes[i]) + "\n";
        }
        EXPECT_NE(r.out.find(lines), std::string::npos) << r.out;
    }
}

// A palette that starts past the block end fails the block, but only where its colours
// would be converted: every size line, the 4x4 index lines and the palettes before it print.
TEST(readtex0, palettepastblockend)
{
    struct endcase {
        const char* name;
        std::vector<int> order;
        std::string lines;
    };
    const endcase cases[] = {
        {"first listed lies highest", {1, 0}, "pal 'a' size = -8\n@"},
        {"last listed lies highest",
         {},
         "pal 'a' size = 8\n@DEBUG: converting pal 'a', palentry = 4\n"},
    };
    for (const endcase& c : cases) {
        SCOPED_TRACE(c.name);
        wtex0 tex;
        tex.textures = {{"c", 5, 0, 0, false, {}, {}}};
        tex.palettes = {{"a", colours(4), -1}, {"b", colours(8), -1}};
        tex.palorder = c.order;
        bytes block = writetex0(tex);
        // The highest palette is b with 16 bytes in the default order, or a with 8 when reversed;
        // 8 more puts the block end before its start. Reversed, a's size is thus end minus start,
        // -8.
        std::uint32_t cut =
            c.order.empty() ? 24 : 16; // the block ends 8 bytes before the highest palette
        std::uint32_t size = static_cast<std::uint32_t>(block.size()) - cut;
        // Only the stored size shrinks; the bytes stay in the file, so it is the block end that
        // stops the read and not the file end.
        for (int i = 0; i < 4; ++i)
            block[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        texread r = readblock(block);
        EXPECT_FALSE(r.table);
        char index[80];
        std::snprintf(index, sizeof index,
                      "DEBUG: 4x4-texel spdataoffset = %08x, spdatasize = 00000008\n",
                      get32(block, 0x28) + 20);
        std::string expected = c.lines;
        // The @ marks where the index line goes, as its offset is known only once the block is
        // built.
        expected.replace(expected.find('@'), 1, index);
        ASSERT_GE(r.out.size(), expected.size()) << r.out;
        // Comparing the tail also shows that nothing is printed after the failure.
        EXPECT_EQ(r.out.substr(r.out.size() - expected.size()), expected) << r.out;
    }
}

TEST(readtex0, oddpalettesize)
{
    wtex0 tex;
    tex.palettes = {{"p", colours(4), -1}};
    bytes block = writetex0(tex);
    // 7 / 2 leaves 3 whole colours; the odd byte is dropped and the read still succeeds.
    block[4] -= 1; // the block ends one byte early: a 7-byte palette
    texread r = readblock(block);
    ASSERT_TRUE(r.table);
    EXPECT_EQ((*r.table)[0].palsize, 7u);
    EXPECT_NE(r.out.find("palentry = 3\n"), std::string::npos);
}

TEST(readtex0, damagedblocks)
{
    wtex0 tex;
    tex.textures = {{"t", 3, 1, 1, false, {}, {}}, {"c", 5, 0, 0, false, {}, {}}};
    tex.palettes = {{"a", colours(8), -1}, {"b", colours(8), -1}};
    const bytes good = writetex0(tex);
    struct damage {
        const char* name;
        std::size_t at;
        std::uint32_t value;
    };
    // Some values are near the top of 32 bits on purpose: 0xFFFFFFF0 + 20 wraps to 4, which would
    // look like a place inside the file if the sum were kept in 32 bits.
    const damage cases[] = {
        {"block ends before the last palette", 4, 0x20},
        {"texel data past the file", 0x14, 0xFFFFFF00},
        {"4x4 index data past the file", 0x28, 0x7FFFFFF0},
        {"palette dictionary past the file", 0x34, 0x10000},
        {"palette data past the file", 0x38, 0xFFFFFFF0},
        {"block end past the file", 4, 0xFFFFFFF0},
    };
    for (const damage& c : cases) {
        SCOPED_TRACE(c.name);
        bytes block = good;
        set32(block, c.at, c.value);
        texread r = readblock(block);
        EXPECT_FALSE(r.table);
        EXPECT_EQ(r.texnum, -1); // the counts are left alone
    }
    // The stored size stays whole while the file is cut short. At 0 the file is 20 bytes long, so
    // the read position of 24 is already past its end.
    for (std::size_t keep = 0; keep < good.size(); keep += 5) {
        SCOPED_TRACE(keep);
        EXPECT_FALSE(
            readblock(bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep))).table);
    }
    EXPECT_EQ(get32(good, 4), good.size());
}
