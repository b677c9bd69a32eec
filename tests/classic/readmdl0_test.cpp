// The model block reader: its dump, the records it builds, and damaged blocks.
#include <gtest/gtest.h>

#include "displaylist.h"
#include "support/capture.h"

using namespace tavrik::classic;

namespace
{

// Builds model files in memory from a small description, runs them through walkbmd0 and checks
// both the printed dump and the records left in run.t. Most tests start from housemodel and change
// one thing, either in the description before it is written or in the bytes afterwards. Damaged
// input must make the walk fail with "ERROR readmdl0" as the last line, so nothing may be printed
// after the block has failed.
const char* const header = "DEBUG: file size = ";

// The dump from the block's first line on (the size line depends on the layout).
std::string blockdump(const walkrun& run)
{
    // Without the separator line the whole output is returned, so a failed comparison still shows
    // what was printed.
    std::size_t at = run.out.find("=================================\n");
    return at == std::string::npos ? run.out : run.out.substr(at);
}

wmodel housemodel()
{
    wmodel m;
    m.name = "house";
    // Numbers are fixed point with 4096 as 1.0, so -4096, 8192, 2048 read as -1, 2, 0.5 and
    // 0x8000, taken as signed, as -8. In the flag word a clear bit 0 announces a translation, and
    // bit 3 a pivot if bit 1 is clear; bits 4 to 7 hold the pivot and bits 8 to 11 neg, so 0xF58
    // gives pivot 5 and neg 15.
    m.objs = {{"root", 0xF58, {-4096, 8192, 2048}, static_cast<std::int16_t>(0x8000), 0x1000, {}},
              {"spin", 0x9, {}, 0x1000, -0x800, {}},
              {"plain", 0xA, {4096, 0, 0}, 0, 0, {}}};
    m.mats = {{"m0", 3}, {"m1", 7}, {"m2", 11}, {"m3", 15}};
    // The references name materials out of order and leave out material 2, so its names must stay
    // empty.
    m.texrefs = {{"wall", 3}, {"roof", 0}, {"door", 1}};
    m.palrefs = {{"wall_pl", 3}};
    m.polys = {{"p0", packcommands({gbegin(0), gend()})}, {"p1", {1, 2, 3, 4, 5, 6, 7, 8}}};
    // The first command, 0x26, stores object 0 in slot 2. The 0x04 command then ties material 3 to
    // polygon 1, which takes over slot 2; polygon 0 is never drawn and keeps -1 for both.
    m.code = {0x26, 0, 0, 0, 2, 0x04, 3, 0, 1, 0x01};
    return m;
}

} // namespace

TEST(readmdl0, dumpandrecords)
{
    walkrun run = walkbmd0(writebmd0({writemdl0({housemodel()})}));
    ASSERT_TRUE(run.ok) << run.out;
    EXPECT_EQ(run.out.rfind(header, 0), 0u);
    EXPECT_EQ(blockdump(run), "=================================\n"
                              "reading 'MDL0'...\n"
                              "No. of Model = 01\n"
                              "DEBUG: texnum = 3\n"
                              "tex (matid=3): 'wall'\n"
                              "tex (matid=0): 'roof'\n"
                              "tex (matid=1): 'door'\n"
                              "DEBUG: palnum = 1\n"
                              "pal (matid=3): 'wall_pl'\n"
                              "DEBUG: matid = 0, texname: roof, palname: \n"
                              "DEBUG: matid = 1, texname: door, palname: \n"
                              "DEBUG: matid = 2, texname: , palname: \n"
                              "DEBUG: polynum = 2\n"
                              "DEBUG: codeoffset = 00000108\n");
    ASSERT_EQ(run.t.models.size(), 1u);
    const modelinfo& m = run.t.models[0];
    EXPECT_EQ(m.name, "house");
    ASSERT_EQ(m.objs.size(), 3u);
    const objinfo& root = m.objs[0];
    EXPECT_EQ(root.hastrans, 1);
    EXPECT_EQ(root.trans, (std::array<float, 3>{-1.0f, 2.0f, 0.5f}));
    EXPECT_EQ(root.haspivot, 1);
    EXPECT_EQ(root.pivot, 5);
    EXPECT_EQ(root.neg, 15);
    EXPECT_EQ(root.pa, -8.0f);
    EXPECT_EQ(root.pb, 1.0f);
    EXPECT_EQ(root.storeslot, 2);
    EXPECT_EQ(root.restoreslot, -1);
    const objinfo& spin = m.objs[1]; // 0x9: no translation, the pivot follows the flags
    EXPECT_EQ(spin.hastrans, 0);
    EXPECT_EQ(spin.haspivot, 1);
    EXPECT_EQ(spin.pa, 1.0f);
    EXPECT_EQ(spin.pb, -0.5f);
    EXPECT_EQ(spin.storeslot, 0);     // named by no node command
    const objinfo& plain = m.objs[2]; // 0xA: translation, no pivot (bit 1 set)
    EXPECT_EQ(plain.hastrans, 1);
    EXPECT_EQ(plain.trans[0], 1.0f);
    EXPECT_EQ(plain.haspivot, 0);
    ASSERT_EQ(m.mats.size(), 4u);
    EXPECT_EQ(m.mats[2].repeat, 11);
    EXPECT_EQ(m.mats[3].texname, "wall");
    EXPECT_EQ(m.mats[3].palname, "wall_pl");
    ASSERT_EQ(m.polys.size(), 2u);
    EXPECT_EQ(m.polys[0].matid, -1);
    EXPECT_EQ(m.polys[0].slot, -1);
    EXPECT_EQ(m.polys[1].matid, 3);
    EXPECT_EQ(m.polys[1].slot, 2);
    EXPECT_EQ(m.polys[1].data, (bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(m.polys[1].name, "p1");
}

TEST(readmdl0, shortobjectsarenotread)
{
    wmodel m = housemodel();
    // a flag word alone, though it announces a translation; the last object ends at the commands
    m.objs = {{"flagonly", 0, {}, 0, 0, {0, 0, 0, 0}}, {"last", 0, {0, 4096, 0}, 0, 0, {}}};
    walkrun run = walkbmd0(writebmd0({writemdl0({m})}));
    ASSERT_TRUE(run.ok) << run.out;
    const modelinfo& got = run.t.models[0];
    // The object's length overrules its flag word: without room for the three numbers no
    // translation is recorded.
    EXPECT_EQ(got.objs[0].hastrans, 0);
    EXPECT_EQ(got.objs[0].trans, (std::array<float, 3>{}));
    EXPECT_EQ(got.objs[1].hastrans, 1);
    EXPECT_EQ(got.objs[1].trans[1], 1.0f);
}

TEST(readmdl0, modelcount)
{
    bytes file = writebmd0({writemdl0({housemodel()})});
    // The count line is still printed before the block fails, so a model count of zero is an error
    // and not an empty success.
    file[20 + 9] = 0; // the model count byte of the block at 20
    walkrun none = walkbmd0(file);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(blockdump(none), "=================================\nreading 'MDL0'...\nNo. of Model "
                               "= 00\nERROR readmdl0\n");

    std::vector<wmodel> many(26, housemodel());
    walkrun run = walkbmd0(writebmd0({writemdl0(many)}));
    EXPECT_TRUE(run.ok);
    // The count is printed as two hex digits, so 26 models show as 1a.
    EXPECT_NE(run.out.find("No. of Model = 1a\n"), std::string::npos);
    EXPECT_EQ(run.t.models.size(), 26u);
}

TEST(readmdl0, emptytexturedictionary)
{
    wmodel m = housemodel();
    m.texrefs.clear();
    walkrun run = walkbmd0(writebmd0({writemdl0({m})}));
    ASSERT_TRUE(run.ok);
    // With no textures, the polygon line follows the palette line directly, with no matid lines
    // between them.
    EXPECT_NE(
        run.out.find(
            "DEBUG: texnum = 0\nDEBUG: palnum = 1\npal (matid=3): 'wall_pl'\nDEBUG: polynum = 2\n"),
        std::string::npos)
        << run.out;
}

TEST(readmdl0, samematerialnamedtwice)
{
    wmodel m = housemodel();
    m.texrefs = {{"first", 2}, {"second", 2}};
    walkrun run = walkbmd0(writebmd0({writemdl0({m})}));
    ASSERT_TRUE(run.ok);
    EXPECT_NE(run.out.find("tex (matid=2): 'first'\ntex (matid=2): 'second'\n"), std::string::npos);
    // Both references are printed, and the later one overwrites the name in the record.
    EXPECT_EQ(run.t.models[0].mats[2].texname, "second");
}

TEST(readmdl0, headerpolygoncountdecides)
{
    wmodel m = housemodel();
    bytes block = writemdl0({m});
    // the polygon dictionary's own count byte says 5; the model header says 2
    std::uint32_t model = block[28] | block[29] << 8;
    std::uint32_t polys = block[model + 12] | block[model + 13] << 8;
    block[model + polys + 1] = 5;
    walkrun run = walkbmd0(writebmd0({block}));
    ASSERT_TRUE(run.ok);
    EXPECT_NE(run.out.find("DEBUG: polynum = 2\n"), std::string::npos);
    EXPECT_EQ(run.t.models[0].polys.size(), 2u);
}

TEST(readmdl0, namesoutsidethematerials)
{
    struct namecase {
        const char* name;
        std::vector<wnameref> texrefs, palrefs;
    };
    // Four materials allow indices 0 to 3. In the last case each index is valid and "e" merely
    // repeats 0, so the number of textures alone must fail the block.
    const namecase cases[] = {
        {"texture names material 4 of 4", {{"t", 4}}, {}},
        {"palette names material 200", {}, {{"p", 200}}},
        {"five textures for four materials",
         {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 0}},
         {}},
    };
    for (const namecase& c : cases) {
        SCOPED_TRACE(c.name);
        wmodel m = housemodel();
        m.texrefs = c.texrefs;
        m.palrefs = c.palrefs;
        walkrun run = walkbmd0(writebmd0({writemdl0({m})}));
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(splitlines(run.out).back(), "ERROR readmdl0");
    }
}

// Every cut of the file inside the block fails it with the block's own message, and
// nothing is read outside the bytes.
TEST(readmdl0, truncatedblock)
{
    bytes file = writebmd0({writemdl0({housemodel()})});
    // The first cut keeps the 20 bytes before the block and its first 8 bytes. Steps of 3 also cut
    // in the middle of words, and the block's own size word still claims the full length.
    for (std::size_t keep = 28; keep < file.size(); keep += 3) {
        SCOPED_TRACE(keep);
        bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(keep));
        cut[8] = static_cast<std::uint8_t>(keep); // the size word agrees with the cut file
        cut[9] = static_cast<std::uint8_t>(keep >> 8);
        walkrun run = walkbmd0(cut);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(splitlines(run.out).back(), "ERROR readmdl0") << run.out;
    }
}

TEST(readmdl0, displaylistpastend)
{
    wmodel m = housemodel();
    bytes block = writemdl0({m});
    std::uint32_t model = block[28] | block[29] << 8;
    std::uint32_t polys = model + (block[model + 12] | block[model + 13] << 8);
    std::uint32_t first = polys + (block[polys + 24] | block[polys + 25] << 8);
    // Added to a start offset in 32 bits, 0xFFFFFFFF wraps round to the start minus one, so a
    // bounds check on such a sum would let this length through.
    for (int i = 0; i < 4; ++i)
        block[first + 12 + i] = 0xFF; // a length of 4 GiB
    walkrun run = walkbmd0(writebmd0({block}));
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(splitlines(run.out).back(), "ERROR readmdl0");
}
