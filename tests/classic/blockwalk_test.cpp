// The "BMD0" and "BTX0" headers, the block walk and their messages.
#include <gtest/gtest.h>

#include "classic/blockwalk.h"
#include "support/capture.h"

using namespace tavrik::classic;
using namespace tavrik::core;

namespace
{

// The smallest model that reads whole: the render code draws polygon 0 with material 0 (0x04 and
// its three parameters), and 0x01 ends the stream. The 4096 is 1.0 in 1/4096 units.
wmodel smallmodel()
{
    wmodel m;
    m.name = "m";
    m.objs = {{"o", 0, {4096, 0, 0}, 0, 0, {}}};
    m.mats = {{"mat", 0}};
    m.polys = {{"p", {}}};
    m.code = {0x04, 0, 0, 0, 0x01};
    return m;
}

// Format 3 takes 4 bits a texel, so the 8 by 8 texture fills 32 bytes, the 00000020 in the dump.
// The 16 colours give the "palentry = 16" that later tests expect as the last line.
wtex0 smalltex()
{
    wtex0 tex;
    tex.textures = {{"t", 3, 0, 0, false, {}, {}}};
    tex.palettes = {{"p", std::vector<std::uint16_t>(16, 0), -1}};
    return tex;
}

// `file` with `values` written over it from offset `at`.
bytes patched(bytes file, std::size_t at, const std::vector<std::uint8_t>& values)
{
    // Overwrites without inserting, so the offsets and the size in the header stay true. There is
    // no bounds check: `at` plus the number of values must not exceed the file size.
    std::copy(values.begin(), values.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
}

} // namespace

// Each case spoils one part of a good file, so that the walk passes the earlier checks and stops
// at the one named. The fields used are the version at 4, the file size at 8, the block count at
// 14, the first block's offset at 16 and its tag at 20.
TEST(readbmd0, headerfailures)
{
    const bytes good = writebmd0({writemdl0({smallmodel()})});
    struct headercase {
        const char* name;
        bytes file;
        const char* last; // the last line printed; "" for an end without a message
    };
    bytes longer = good;
    set32(longer, 8, static_cast<std::uint32_t>(good.size() + 1));
    // An offset equal to the file size points at the first byte after the last one, the smallest
    // offset that is out of range.
    bytes pastend = good;
    set32(pastend, 16, static_cast<std::uint32_t>(good.size()));
    // 18 bytes hold the 16 byte header and half of the first block offset. The size field is set
    // to 18 as well; otherwise the run would end at the size mismatch before it reached the table.
    bytes cut(good.begin(), good.begin() + 18);
    set32(cut, 8, 18);
    const headercase cases[] = {
        {"empty file", {}, "DEBUG: file is not BMD0."},
        {"texture file", writebtx0(writetex0(smalltex())), "DEBUG: file is not BMD0."},
        {"version 1", patched(good, 4, {0xFF, 0xFE, 0x01, 0x00}), "DEBUG: magic2 not found."},
        {"size one more than the file", longer, "DEBUG: file size mismatch."},
        {"no blocks", patched(good, 14, {0, 0}), "DEBUG: no of block zero."},
        {"negative block count", patched(good, 14, {0x01, 0x80}), ""},
        {"block table cut short", cut, ""},
        {"block past the end", pastend, ""},
        {"unknown tag", patched(good, 20, {'A', 'B', 'C', 'D'}),
         "Unknown ID ABCD is not supported"},
    };
    for (const headercase& c : cases) {
        SCOPED_TRACE(c.name);
        walkrun run = walkbmd0(c.file);
        EXPECT_FALSE(run.ok);
        std::vector<std::string> lines = splitlines(run.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().rfind("DEBUG: file size = ", 0), 0u);
        // A silent failure must leave the file size line as the only output. The negative count is
        // such a case: bytes 01 80 are 0x8001, or -32767 as a signed 16 bit number.
        if (*c.last) {
            EXPECT_EQ(lines.back(), c.last);
        } else {
            EXPECT_EQ(lines.size(), 1u) << run.out;
        }
    }
    EXPECT_EQ(walkbmd0({}).out, "DEBUG: file size = 00000000 (0)\nDEBUG: file is not BMD0.\n");
}

TEST(readbmd0, unexaminedbytes)
{
    // Bytes 12 and 13 lie between the file size and the block count; the reader accepts a file
    // whatever they hold.
    bytes file = writebmd0({writemdl0({smallmodel()})});
    file[12] = 0xAB;
    file[13] = 0xCD;
    EXPECT_TRUE(walkbmd0(file).ok);
}

// An unknown tag fails the whole walk, even after a good model. A failing texture block does not:
// the walk goes on to the model and succeeds, but the textures of the earlier good block are lost
// too.
TEST(readbmd0, blocksinorder)
{
    wtex0 broken = smalltex();
    // Offset 4 of a block is its size field, after the four tag bytes.
    bytes badtex = writetex0(broken);
    set32(badtex, 4, 0x20); // the palette starts past the block end
    struct walkcase {
        const char* name;
        std::vector<bytes> blocks;
        bool ok;
        bool textures;
        const char* last;
    };
    const walkcase cases[] = {
        {"model and texture",
         {writemdl0({smallmodel()}), writetex0(smalltex())},
         true,
         true,
         "DEBUG: converting pal 'p', palentry = 16"},
        {"model then unknown",
         {writemdl0({smallmodel()}), {'J', 'N', 'K', '0'}},
         false,
         false,
         "Unknown ID JNK0 is not supported"},
        {"failing texture block goes on",
         {writetex0(smalltex()), badtex, writemdl0({smallmodel()})},
         true,
         false,
         "DEBUG: codeoffset = 00000264"},
    };
    for (const walkcase& c : cases) {
        SCOPED_TRACE(c.name);
        walkrun run = walkbmd0(writebmd0(c.blocks));
        EXPECT_EQ(run.ok, c.ok);
        EXPECT_EQ(run.t.textures.has_value(), c.textures);
        EXPECT_EQ(splitlines(run.out).back(), c.last) << run.out;
    }
    // The loop compares just the last line, and the message of the failing block stands in the
    // middle of the output, so this run is searched as a whole.
    walkrun run = walkbmd0(writebmd0({writetex0(smalltex()), badtex, writemdl0({smallmodel()})}));
    EXPECT_NE(run.out.find("ERROR readtex0\n"), std::string::npos);
}

// A file turned down by its header gives notexture, while a bad texture block behind a good header
// gives failed. A wrong block count, a block offset other than 20 and a wrong tag share one
// message.
TEST(readbtx0, headers)
{
    const bytes good = writebtx0(writetex0(smalltex()));
    struct btxcase {
        const char* name;
        bytes file;
        btx0result result;
        const char* last;
    };
    bytes broken = good;
    // The block starts at 20, so 24 is its size field, the same one that blocksinorder changes at
    // offset 4 of a bare block.
    set32(broken, 24, 0x20); // the block ends before its palette
    const btxcase cases[] = {
        {"good", good, btx0result::loaded, "DEBUG: converting pal 'p', palentry = 16"},
        {"model file", writebmd0({writemdl0({smallmodel()})}), btx0result::notexture,
         "DEBUG: file is not BTX0."},
        {"version 2", patched(good, 4, {0xFF, 0xFE, 0x02, 0x00}), btx0result::notexture,
         "DEBUG: magic2 not found."},
        {"size", patched(good, 8, {1, 0, 0, 0}), btx0result::notexture,
         "DEBUG: file size mismatch."},
        {"two blocks", patched(good, 14, {2, 0}), btx0result::notexture,
         "DEBUG: no. of block != 1."},
        {"block at 24", patched(good, 16, {24, 0, 0, 0}), btx0result::notexture,
         "DEBUG: no. of block != 1."},
        {"not TEX0", patched(good, 20, {'M', 'D', 'L', '0'}), btx0result::notexture,
         "DEBUG: no. of block != 1."},
        // the load step prints "ERROR readtex0" for it and ends the run
        {"texture block fails", broken, btx0result::failed,
         "tex  0 't               ': offset = 000000a4 size = 00000020 [W,H] = [8,8]"},
    };
    for (const btxcase& c : cases) {
        SCOPED_TRACE(c.name);
        tables t;
        tracecapture capture;
        bytestream s{c.file};
        EXPECT_EQ(readbtx0(s, t, capture.dump()), c.result);
        EXPECT_EQ(splitlines(capture.text()).back(), c.last);
        // A table may exist only after loaded; a block that fails halfway must not leave a partial
        // one behind.
        EXPECT_EQ(t.textures.has_value(), c.result == btx0result::loaded);
    }
}
