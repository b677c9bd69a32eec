// The texture block writer: what it writes read back by the texture block reader, the
// palettes it shares, the header as the DS's tools write it, and the limits as errors.
#include <gtest/gtest.h>

#include "core/bytestream.h"
#include "core/fileheader.h"
#include "core/readtex0.h"
#include "ds/import/writetex0.h"
#include "support/importfixture.h"

using namespace tavrik;
using ds::texformat;

namespace
{

// A row of the table holds texture i and palette i side by side, whether or not that texture uses
// that palette; texnum and palnum tell how far each half of the rows is filled.
struct readback {
    std::vector<core::matinfo> table;
    int texnum = 0, palnum = 0;
};

// Empty when either the header or the block is refused, so a caller must test the result before it
// indexes the table.
std::optional<readback> readfile(const std::vector<std::uint8_t>& file)
{
    core::bytestream s{file};
    if (core::readbtx0header(s) != core::headerfault::none) return std::nullopt;
    readback r;
    // Drops whatever the header check left in the flag, so that the block is read from a clean
    // state.
    s.overrun = false;
    core::seekto(s, core::btx0block + 4);
    std::optional<std::vector<core::matinfo>> t =
        core::readtex0(s, core::btx0block, r.texnum, r.palnum, {});
    if (!t) return std::nullopt;
    r.table = std::move(*t);
    return r;
}

// Little-endian, with no bounds check: at + 3 must lie inside the bytes. The top byte is widened
// to unsigned before its shift, as 0x80 or more shifted by 24 would reach the sign bit of an int.
std::uint32_t word(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

ds::palentry palette(const std::string& name, std::vector<std::uint16_t> colours, bool four = false)
{
    return {name, std::move(colours), four};
}

} // namespace

// Every format, 4x4 among the others, read back as written.
TEST(writetex0, readsback)
{
    std::vector<ds::texentry> textures;
    std::vector<ds::palentry> palettes;
    std::uint32_t seed = 1;
    // The seed also varies the sizes: seed 1 gives 16 by 16, seed 2 gives 32 by 8, seed 3 gives 8
    // by 16. Non-square textures would show width and height swapped.
    for (texformat f : ds::allformats) {
        randomtexture r =
            makerandom(f, 8 << (seed % 3), 8 << (seed % 2), f == texformat::colour16, seed);
        r.tex.name = std::string("tex_") + ds::formatword(f);
        textures.push_back(r.tex);
        // A format without a palette adds none, so palettes can be fewer than textures and the
        // numbers in their names can skip.
        if (!r.palette.empty())
            palettes.push_back(palette("pal" + std::to_string(seed), r.palette));
        ++seed;
    }
    // The index 4 relies on the order of allformats, where the 4x4 format must stay fifth.
    textures.push_back(textures[4]); // a second 4x4 texture, whose index data follows the first's
    textures.back().name = "second4x4";
    const core::result<std::vector<std::uint8_t>> file = ds::writebtx0(textures, palettes);
    ASSERT_TRUE(file) << file.error().text;
    EXPECT_EQ(word(*file, 8), file->size());
    const std::optional<readback> r = readfile(*file);
    ASSERT_TRUE(r);
    // The counts are asserted, not just expected, because the loops below index the table by them.
    ASSERT_EQ(r->texnum, int(textures.size()));
    ASSERT_EQ(r->palnum, int(palettes.size()));
    for (std::size_t i = 0; i < textures.size(); ++i) {
        SCOPED_TRACE(textures[i].name);
        const core::matinfo& m = r->table[i];
        EXPECT_EQ(m.texname, textures[i].name);
        EXPECT_EQ(m.format, int(textures[i].format));
        EXPECT_EQ(m.color0, textures[i].color0 ? 1 : 0);
        EXPECT_EQ(m.width, textures[i].width);
        EXPECT_EQ(m.height, textures[i].height);
        EXPECT_EQ(m.texdata, textures[i].texels);
        EXPECT_EQ(m.spdata, textures[i].index);
    }
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        SCOPED_TRACE(palettes[i].name);
        const core::matinfo& m = r->table[i];
        EXPECT_EQ(m.palname, palettes[i].name);
        // The reader may return more colours than were written, so only the written ones are
        // compared.
        ASSERT_GE(m.paldata.size(), palettes[i].colours.size());
        for (std::size_t k = 0; k < palettes[i].colours.size(); ++k) {
            const std::uint16_t c = palettes[i].colours[k];
            // Red is in the lowest five bits, and each channel is widened by a plain shift: 31
            // becomes 248, not 255.
            EXPECT_EQ(m.paldata[k],
                      (core::rgba{std::uint8_t((c & 31) << 3), std::uint8_t((c >> 5 & 31) << 3),
                                  std::uint8_t((c >> 10 & 31) << 3), 255}));
        }
    }
}

// Palettes start on 16 bytes; one equal to another, or to the start of one, shares its colours;
// a palette only 4-colour textures use is flagged so, in its entry and in the block header.
TEST(writetex0, palettes)
{
    randomtexture r = makerandom(texformat::colour4, 8, 8, false, 3);
    r.tex.name = "t";
    // Only a and b need room: a's 6 bytes are padded to 16, then b's 10 bytes start at 16. c
    // repeats a, and d is the first two colours of b.
    const std::vector<ds::palentry> palettes = {palette("a", {1, 2, 3}, true),
                                                palette("b", {4, 5, 6, 7, 8}),
                                                palette("c", {1, 2, 3}), palette("d", {4, 5})};
    const core::result<std::vector<std::uint8_t>> block =
        ds::writetex0(std::span(&r.tex, 1), palettes);
    ASSERT_TRUE(block);
    const std::size_t paldict = word(*block, 0x34), paldata = word(*block, 0x38);
    // The dictionary has 8 bytes of header, a 4-byte node for each of the four names and one for
    // the root, then 4 bytes before the entries. Another palette above changes the 5.
    const std::size_t entries = paldict + 8 + 4 * 5 + 4;
    auto offset = [&](std::size_t i) {
        // An entry stores its offset in units of 8 bytes, so b's 16 is stored as 2.
        return std::size_t((*block)[entries + 4 * i] | (*block)[entries + 4 * i + 1] << 8) * 8;
    };
    auto flag = [&](std::size_t i) { return (*block)[entries + 4 * i + 2]; };
    EXPECT_EQ(offset(0), 0u);
    EXPECT_EQ(offset(1), 16u);
    EXPECT_EQ(offset(2), 0u);
    EXPECT_EQ(offset(3), 16u);
    EXPECT_EQ(flag(0), 1);
    EXPECT_EQ(flag(1), 0);
    EXPECT_EQ((*block)[0x33], 0x80);
    EXPECT_EQ(block->size() - paldata, 32u); // 8 colours' room after the first's 16 bytes
    EXPECT_EQ((*block)[0x30] | (*block)[0x31] << 8, 32 / 8);
    EXPECT_EQ(word(*block, 4), block->size());
}

TEST(writetex0, limits)
{
    // Direct colour takes two bytes a texel and no palette, so a side of 8 makes 128 bytes.
    auto direct = [](const std::string& name, int side) {
        ds::texentry t;
        t.name = name;
        t.format = texformat::direct;
        t.width = t.height = side;
        t.texels.resize(std::size_t(side * side * 2));
        return t;
    };
    struct limit {
        const char* name;
        std::vector<ds::texentry> textures;
        std::vector<ds::palentry> palettes;
        std::string error;
    };
    std::vector<ds::texentry> many;
    // 256 textures of 128 bytes are 32768 bytes, far below texture memory, so the count alone is
    // over its limit.
    for (int i = 0; i < 256; ++i)
        many.push_back(direct("t" + std::to_string(i), 8));
    ds::texentry wrong = direct("wrong", 16);
    wrong.texels.pop_back();
    // Each case breaks one limit, so its message does not depend on the order of the checks. Four
    // textures of side 256 would fill the 524288 bytes exactly, hence the fifth; the long name has
    // 17 letters.
    const limit cases[] = {
        {"256 textures", many, {}, "256 textures: a texture block holds 255"},
        {"a name twice", {direct("a", 8), direct("a", 8)}, {}, "texture names: 'a' is named twice"},
        {"a long palette name",
         {},
         {palette("abcdefghijklmnopq", {1})},
         "palette names: 'abcdefghijklmnopq' is longer than 16 bytes"},
        {"short texels",
         {wrong},
         {},
         "texture 'wrong': its texel data does not match its direct format at 16x16"},
        {"texture memory",
         {direct("a", 256), direct("b", 256), direct("c", 256), direct("d", 256), direct("e", 256)},
         {},
         "the textures take 655360 bytes of texture memory: the DS has 524288"},
        {"palette memory",
         {},
         {palette("p", std::vector<std::uint16_t>(50000, 1))},
         "the palettes take 100000 bytes of palette memory: the DS has 98304"},
    };
    for (const limit& c : cases) {
        SCOPED_TRACE(c.name);
        const core::result<std::vector<std::uint8_t>> block = ds::writetex0(c.textures, c.palettes);
        ASSERT_FALSE(block);
        EXPECT_EQ(block.error().level, core::severity::error);
        EXPECT_EQ(block.error().text, c.error);
    }
}
