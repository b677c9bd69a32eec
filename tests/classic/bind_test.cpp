// Binding textures and palettes to materials by name, each at most once.
#include <gtest/gtest.h>

#include "classic/bind.h"
#include "support/capture.h"

using namespace tavrik::classic;
using namespace tavrik::core;

namespace
{

// The fills of 7 and 9 differ so that a test can tell which buffer reached a material. Format 5
// alone gets spdata; texdata is 16 bytes whatever the format.
matinfo texentry(const std::string& name, int format)
{
    matinfo e;
    e.texname = name;
    e.format = static_cast<std::uint16_t>(format);
    e.width = 8;
    e.height = 8;
    e.texsize = 16;
    e.texdata = bytes(16, 7);
    if (format == 5) e.spdata = bytes(8, 9);
    return e;
}

void addpalette(matinfo& e, const std::string& name)
{
    e.palname = name;
    e.palsize = 8;
    e.paldata = std::vector<rgba>(4, rgba{1, 2, 3, 255});
}

// The repeat of 3 belongs to the material, not to a table entry, so movesbuffers can check that
// binding leaves it alone.
matinfo material(const std::string& tex, const std::string& pal)
{
    matinfo m;
    m.texname = tex;
    m.palname = pal;
    m.repeat = 3;
    return m;
}

struct bound {
    tables t;
    std::string out;
};

// Moves the arguments into a tables record and runs bindtextures on it. texnum and palnum say how
// many leading entries count for textures and for palettes. texcount is not set here, so a test
// that reads it sees the result of bindtextures.
bound bind(std::vector<std::vector<matinfo>> models, std::vector<matinfo> table, int texnum,
           int palnum)
{
    bound b;
    for (auto& mats : models)
        b.t.models.push_back({"m", 0, {}, std::move(mats), {}});
    b.t.textures = std::move(table);
    b.t.texnum = texnum;
    b.t.palnum = palnum;
    tracecapture capture;
    bindtextures(b.t, capture.sink());
    b.out = capture.text();
    return b;
}

} // namespace

TEST(bindtextures, movesbuffers)
{
    std::vector<matinfo> table{texentry("a", 5)};
    addpalette(table[0], "pa");
    bound b = bind({{material("a", "pa")}}, std::move(table), 1, 1);
    EXPECT_EQ(b.out, "tex 'a' matched.\npal 'pa' matched.\n");
    const matinfo& mat = b.t.models[0].mats[0];
    EXPECT_EQ(mat.format, 5);
    EXPECT_EQ(mat.texdata, bytes(16, 7));
    EXPECT_EQ(mat.spdata, bytes(8, 9));
    EXPECT_EQ(mat.paldata.size(), 4u);
    EXPECT_EQ(mat.palsize, 8u);
    EXPECT_EQ(mat.repeat, 3);
    // A match empties the entry: its sizes drop to 0 and its buffers are gone, which is why one
    // entry can serve just one material.
    const matinfo& entry = (*b.t.textures)[0];
    EXPECT_EQ(entry.texsize, 0u);
    EXPECT_EQ(entry.palsize, 0u);
    EXPECT_TRUE(entry.texdata.empty());
    EXPECT_TRUE(entry.paldata.empty());
}

// When two materials name the same texture, the first in model order gets it; the other keeps
// format 0 and prints no line.
TEST(bindtextures, eachentryonce)
{
    struct bindcase {
        const char* name;
        std::vector<std::vector<matinfo>> models;
        std::vector<std::string> lines;
        std::vector<int> formats; // of every material, model by model
    };
    const bindcase cases[] = {
        {"two materials name A",
         {{material("A", ""), material("A", "")}},
         {"tex 'A' matched."},
         {3, 0}},
        {"two models name A",
         {{material("A", "")}, {material("A", "")}},
         {"tex 'A' matched."},
         {3, 0}},
        {"no match", {{material("Z", "z")}}, {}, {0}},
        {"prefix is no match", {{material("AB", "")}}, {}, {0}},
        {"palettes of later entries", {{material("", "p4")}}, {"pal 'p4' matched."}, {0}},
    };
    for (const bindcase& c : cases) {
        SCOPED_TRACE(c.name);
        // The formats 3, 4 and 1 differ, so the format found in a material tells which entry was
        // bound. The last two entries hold palettes only.
        std::vector<matinfo> table{texentry("A", 3), texentry("B", 4), texentry("C", 1), {}, {}};
        for (int i = 0; i < 5; ++i)
            addpalette(table[i], "p" + std::to_string(i));
        // With 3 textures and 5 palettes, 'p4' at index 4 is found only if the palette search runs
        // past the last texture; texcount must cover all 5 entries.
        bound b = bind(c.models, std::move(table), 3, 5);
        EXPECT_EQ(b.t.texcount, 5);
        std::string expected;
        for (const std::string& line : c.lines)
            expected += line + "\n";
        EXPECT_EQ(b.out, expected);
        std::vector<int> formats;
        for (const modelinfo& m : b.t.models)
            for (const matinfo& mat : m.mats)
                formats.push_back(mat.format);
        EXPECT_EQ(formats, c.formats);
    }
}

TEST(bindtextures, directcolourpalette)
{
    // the palette in the entry before the texture is bound while the format is still 0
    std::vector<matinfo> earlier{{}, texentry("d", 7)};
    addpalette(earlier[0], "pd");
    bound first = bind({{material("d", "pd")}}, std::move(earlier), 2, 1);
    EXPECT_EQ(first.out, "pal 'pd' matched.\ntex 'd' matched.\n");

    // Here the texture comes first and sets format 7, which has no palette, so the matching name
    // in the next entry is passed over without a line.
    std::vector<matinfo> later{texentry("d", 7), {}};
    addpalette(later[1], "pd");
    bound second = bind({{material("d", "pd")}}, std::move(later), 1, 2);
    EXPECT_EQ(second.out, "tex 'd' matched.\n");
    EXPECT_TRUE(second.t.models[0].mats[0].paldata.empty());
}

TEST(bindtextures, tablewithoutmodels)
{
    bound b = bind({}, {texentry("a", 3)}, 1, 0);
    EXPECT_EQ(b.t.texcount, 1);
    EXPECT_EQ(b.out, "");

    // Without a table the leftover texnum of 4 must not reach texcount.
    tables none;
    none.texnum = 4; // left by a texture block that a failing one replaced
    bindtextures(none, nullptr);
    EXPECT_EQ(none.texcount, 0);
}
