// The texture pattern animation: keys to names at a frame, and damaged keys and tables.
#include "animtest.h"
#include "ds/anim/evaluate.h"

using namespace tavrik::ds;

namespace
{

// Ten frames and three materials: one with several keys, one whose only key comes late, and one
// with none.
wpattern twotextures()
{
    wpattern a;
    a.frames = 10;
    // The third name has exactly 16 characters and fills its field, leaving no room for a closing
    // zero.
    a.texnames = {"tex_a", "tex_b", "tex_c_sixteen_ch"};
    a.palnames = {"pal_a", "pal_b"};
    // A key is its frame, its texture index and its palette index. The -1 after the keys lets the
    // writer count them; a case below puts a false count there.
    a.mats = {{"blink", {{0, 0, 0}, {3, 1, 1}, {7, 2, 0}}, -1},
              {"late", {{4, 1, 0}}, -1},
              {"still", {}, -1}};
    return a;
}

} // namespace

TEST(evaluatepattern, keys)
{
    animfile f = readgood(patternfile(twotextures()));
    ASSERT_EQ(f.kind, animkind::pattern);
    ASSERT_EQ(f.patterns.size(), 1u);
    const patternanim& a = f.patterns[0];
    EXPECT_EQ(a.framecount, 10);
    ASSERT_EQ(a.materials.size(), 3u);
    EXPECT_EQ(a.materials[0].material, "blink");
    // Fails if the reader drops the last character of a full name field or runs on into the next
    // one.
    EXPECT_EQ(a.texnames[2], "tex_c_sixteen_ch");
    struct keycase {
        std::size_t material;
        int frame;
        const char* tex;
        const char* pal;
    };
    // A key holds until the next one, so frame 6 still shows the key of frame 3. Frame 10 wraps to
    // 0 and frame -1 to 9.
    const keycase cases[] = {
        {0, 0, "tex_a", "pal_a"},
        {0, 2, "tex_a", "pal_a"},
        {0, 3, "tex_b", "pal_b"},
        {0, 6, "tex_b", "pal_b"},
        {0, 7, "tex_c_sixteen_ch", "pal_a"},
        {0, 9, "tex_c_sixteen_ch", "pal_a"},
        {0, 10, "tex_a", "pal_a"},
        {0, -1, "tex_c_sixteen_ch", "pal_a"},
        // before a material's first key it shows that key
        {1, 0, "tex_b", "pal_a"},
        {1, 5, "tex_b", "pal_a"},
    };
    for (const keycase& c : cases) {
        SCOPED_TRACE(std::to_string(c.material) + " at " + std::to_string(c.frame));
        std::optional<patternshown> shown = evaluatepattern(a, c.material, c.frame);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->texname, c.tex);
        EXPECT_EQ(shown->palname, c.pal);
    }
    // A material without keys gives no value, just as an index past the last material does.
    EXPECT_FALSE(evaluatepattern(a, 2, 0)) << "no keys";
    EXPECT_FALSE(evaluatepattern(a, 3, 0)) << "past the materials";
}

// Direct colour textures have no palettes: the keys' palette bytes then name nothing.
TEST(evaluatepattern, nopalettes)
{
    wpattern a = twotextures();
    a.palnames.clear();
    animfile f = readgood(patternfile(a));
    ASSERT_EQ(f.patterns.size(), 1u);
    // The file stores 1 for this key, but with an empty palette table the reader must give -1, not
    // an index into nothing.
    EXPECT_EQ(f.patterns[0].materials[0].keys[1].palindex, -1);
    std::optional<patternshown> shown = evaluatepattern(f.patterns[0], 0, 3);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->texname, "tex_b");
    // The missing palette shows as an empty name, while the texture is still found.
    EXPECT_EQ(shown->palname, "");
}

TEST(readpattern, damagedskipped)
{
    struct damagecase {
        const char* name;
        bytes file;
        const char* line;
    };
    wpattern badtex = twotextures();
    // With three texture names the valid indices are 0 to 2, so 3 is the first one refused. The
    // palette case does the same with 2 of 2.
    badtex.mats[0].keys[1].tex = 3;
    wpattern badpal = twotextures();
    badpal.mats[1].keys[0].pal = 2;
    wpattern manykeys = twotextures();
    // The material stores no keys at all while its record claims 65,535.
    manykeys.mats[2].keycount = 0xFFFF;
    bytes names = patternfile(twotextures());
    set16at(names, 0x44 + 10, 0xFFF0); // palette names past the end
    bytes dict = patternfile(twotextures());
    // The material dictionary starts 0x0C into the animation and has its count in its second byte.
    dict[0x44 + 0x0C + 1] = 200; // a material count that the file cannot hold
    // The messages give the material by name and the key by its frame, not by its position in the
    // list.
    const damagecase cases[] = {
        {"texture index beyond the names", patternfile(badtex),
         "animation 'anim' at 0x44 skipped: material 'blink': the key at frame 3 names texture "
         "3 of 3"},
        {"palette index beyond the names", patternfile(badpal),
         "animation 'anim' at 0x44 skipped: material 'late': the key at frame 4 names palette 2 "
         "of 2"},
        {"keys past the end", patternfile(manykeys),
         "animation 'anim' at 0x44 skipped: material 'still': keys past the end of the file"},
        {"names past the end", names,
         "animation 'anim' at 0x44 skipped: name table past the end of the file"},
        {"dictionary past the end", dict,
         "animation 'anim' at 0x44 skipped: material dictionary past the end of the file"},
    };
    for (const damagecase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(skipline(c.file), c.line);
    }
}
