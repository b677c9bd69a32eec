// The display list encoder: each vertex form chosen where it fits, the state commands only
// where they change, a skinned polygon's restores, and every list run by the DS view's own
// interpreter giving back the vertices it was made from.
#include <gtest/gtest.h>

#include "ds/import/encodelist.h"
#include "ds/scene/displaylist.h"

using namespace tavrik;
using namespace tavrik::ds;

namespace
{

listvertex at(std::int32_t x, std::int32_t y, std::int32_t z, int matrix = -1)
{
    listvertex v;
    v.position = {x, y, z};
    v.matrix = matrix;
    return v;
}

std::vector<std::uint8_t> codes(const std::vector<listcommand>& commands)
{
    std::vector<std::uint8_t> out;
    for (const listcommand& c : commands)
        out.push_back(c.code);
    return out;
}

// The vertices the DS view's interpreter makes of a list, in its own units.
std::vector<glm::vec3> rundecoded(const polygonrecord& p, std::span<const int> slots = {})
{
    polygonsource src{p.name, 0, packcommands(listcommands(p, slots, 4096))};
    matrixslots stack{};
    listcontext c{matrixstate{}, &stack};
    scenepolygon out;
    EXPECT_FALSE(runlist(src, c, out));
    std::vector<glm::vec3> v;
    for (const scenevertex& x : out.vertices)
        v.push_back(x.position * 4096.0f);
    return v;
}

} // namespace

// The second vertex of a triangle list after a first one at (4096, 8192, -4096), which is written
// whole: the one-word forms where they hold it, else the two words of 16-bit coordinates.
TEST(listcommands, vertexforms)
{
    struct formcase {
        const char* name;
        listvertex second;
        std::uint8_t code;
    };
    const formcase cases[] = {
        {"z kept: XY", at(100, -200, -4096), 0x25},
        {"y kept: XZ", at(100, 8192, 300), 0x26},
        {"x kept: YZ", at(4096, 5, 6), 0x27},
        {"near: difference", at(4096 + 511, 8192 - 512, -4096 + 1), 0x28},
        {"a step past the difference: 16-bit", at(4096 + 512, 8192 - 1, -4096 + 1), 0x23},
        {"far, on 1/64: 10-bit", at(64 * 100, -64 * 512, 64 * 511), 0x24},
        {"one coordinate off 1/64: 16-bit", at(64 * 100, -64, 65), 0x23},
        {"far, off 1/64: 16-bit", at(65, 8193, 7), 0x23},
    };
    for (const formcase& c : cases) {
        SCOPED_TRACE(c.name);
        polygonrecord p;
        p.groups = {{0, {at(4096, 8192, -4096), c.second, at(0, 0, 0)}}};
        const std::vector<listcommand> commands = listcommands(p, {}, 4096);
        ASSERT_EQ(commands.size(), 5u);
        EXPECT_EQ(commands[1].code, 0x24); // the first vertex: 10-bit, as its values allow
        EXPECT_EQ(commands[2].code, c.code);
        const std::vector<glm::vec3> got = rundecoded(p);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[1],
                  glm::vec3(c.second.position[0], c.second.position[1], c.second.position[2]));
    }
}

// A list's first vertex is whole whatever came before it, since the register's value at the
// start of a list is another list's.
TEST(listcommands, firstvertexwhole)
{
    polygonrecord p;
    p.groups = {{1, {at(1, 0, 0), at(2, 0, 0), at(2, 1, 0), at(1, 1, 0)}}};
    EXPECT_EQ(codes(listcommands(p, {}, 4096)),
              (std::vector<std::uint8_t>{0x40, 0x23, 0x25, 0x25, 0x25, 0x41}));
}

// Texture coordinates, colours and normals are given where they change, in that order before
// their vertex (the colour before the normal, which the DS lights it with).
TEST(listcommands, statewherechanged)
{
    polygonrecord p;
    p.normals = p.colours = p.texcoords = true;
    listvertex a = at(0, 0, 0), b = at(64, 0, 0), c = at(64, 64, 0);
    a.texcoord = b.texcoord = {16, 16};
    c.texcoord = {32, 16};
    a.colour = b.colour = c.colour = 0x1F;
    a.normal = {0, 0, 511};
    b.normal = c.normal = {0, 511, 0};
    p.groups = {{0, {a, b, c}}};
    EXPECT_EQ(
        codes(listcommands(p, {}, 4096)),
        (std::vector<std::uint8_t>{0x40, 0x22, 0x20, 0x21, 0x24, 0x21, 0x25, 0x22, 0x25, 0x41}));
}

// A skinned polygon restores the slot of each vertex's matrix where it changes, scales by the
// position scale and gives its normal again; the interpreter draws each vertex with its slot.
TEST(listcommands, skinnedrestores)
{
    polygonrecord p;
    p.normals = true;
    listvertex a = at(0, 0, 0, 0), b = at(64, 0, 0, 0), c = at(64, 64, 0, 1);
    a.normal = b.normal = c.normal = {0, 0, 511};
    p.groups = {{0, {a, b, c}}};
    const int slots[] = {3, 7};
    const std::vector<listcommand> commands = listcommands(p, slots, 2 * 4096);
    EXPECT_EQ(codes(commands), (std::vector<std::uint8_t>{0x40, 0x14, 0x1B, 0x21, 0x24, 0x25, 0x14,
                                                          0x1B, 0x21, 0x25, 0x41}));
    EXPECT_EQ(commands[1].params, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(commands[2].params, (std::vector<std::uint32_t>{8192, 8192, 8192}));
    EXPECT_EQ(commands[6].params, (std::vector<std::uint32_t>{7}));
}

// Four codes to a word, each followed by its commands' parameters, the last word padded with 0.
TEST(packcommands, packedwords)
{
    const std::vector<listcommand> commands{
        {0x40, {1}}, {0x23, {0x00020001, 3}}, {0x41, {}}, {0x20, {0x7FFF}}, {0x41, {}}};
    EXPECT_EQ(packcommands(commands),
              (std::vector<std::uint8_t>{0x40, 0x23, 0x41, 0x20, 1,    0,    0, 0, 1,    0, 2, 0,
                                         3,    0,    0,    0,    0xFF, 0x7F, 0, 0, 0x41, 0, 0, 0}));
}
