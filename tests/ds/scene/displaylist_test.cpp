// Display lists run as the DS runs them: primitive assembly, vertex encodings, the list's own
// matrix commands and where a damaged list stops.
#include <gtest/gtest.h>

#include "displaylist.h"
#include "ds/scene/displaylist.h"

using namespace tavrik::ds;

namespace
{

polygonsource listof(const std::vector<gcommand>& commands)
{
    return {"p", 0x100, packcommands(commands)};
}

struct ran {
    scenepolygon poly;
    std::optional<damage> stopped;
};

ran run(const std::vector<gcommand>& commands, const matrixslots& slots = {},
        matrixstate start = {})
{
    listcontext c{start, &slots, glm::vec3(1.0f), glm::vec2(8.0f, 4.0f)};
    ran r;
    r.stopped = runlist(listof(commands), c, r.poly);
    return r;
}

std::vector<gcommand> group(std::uint32_t primitive, int vertices)
{
    std::vector<gcommand> list{gbegin(primitive)};
    for (int i = 0; i < vertices; ++i)
        list.push_back(gvertex(static_cast<float>(i), static_cast<float>(i % 2), 0));
    list.push_back(gend());
    return list;
}

} // namespace

TEST(runlist, primitives)
{
    struct primcase {
        const char* name;
        std::uint32_t primitive;
        int vertices;
        int triangles, quads;
        std::vector<std::uint32_t> indices;
    };
    const primcase cases[] = {
        {"triangles", 0, 7, 2, 0, {0, 1, 2, 3, 4, 5}},
        {"quads", 1, 8, 0, 2, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"triangle strip", 2, 5, 3, 0, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {"quad strip", 3, 6, 0, 2, {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}},
        {"short strip", 2, 2, 0, 0, {}},
        {"short quad strip", 3, 3, 0, 0, {}},
    };
    for (const primcase& c : cases) {
        SCOPED_TRACE(c.name);
        ran r = run(group(c.primitive, c.vertices));
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(r.poly.vertices.size(), static_cast<std::size_t>(c.vertices));
        EXPECT_EQ(r.poly.triangles, c.triangles);
        EXPECT_EQ(r.poly.quads, c.quads);
        EXPECT_EQ(r.poly.indices, c.indices);
    }
}

// A group left open by a new Begin or by the end of the list is closed there.
TEST(runlist, opengroups)
{
    std::vector<gcommand> list = group(0, 3);
    list.pop_back();
    std::vector<gcommand> quad = group(1, 4);
    quad.pop_back();
    list.insert(list.end(), quad.begin(), quad.end());
    ran r = run(list);
    EXPECT_EQ(r.poly.triangles, 1);
    EXPECT_EQ(r.poly.quads, 1);
    EXPECT_EQ(r.poly.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
}

TEST(runlist, vertexencodings)
{
    const std::vector<gcommand> list{
        gbegin(0),
        gvertex(1, -2, 0.5f),
        {0x24, {0x040u | 0x3C0u << 10 | 0x080u << 20}}, // 10-bit: 1, -1, 2
        {0x25, {0x2000u | 0x1000u << 16}},              // x 2, y 1, z kept
        {0x26, {0xF000u | 0x3000u << 16}},              // x -1, z 3, y kept
        {0x27, {0x4000u | 0xC000u << 16}},              // y 4, z -4, x kept
        {0x28, {1u | 0x3FFu << 10 | 0x200u << 20}},     // x + 1/4096, y - 1/4096, z - 512/4096
        gend(),
    };
    ran r = run(list);
    ASSERT_EQ(r.poly.vertices.size(), 6u);
    const glm::vec3 expected[] = {{1, -2, 0.5f}, {1, -1, 2},
                                  {2, 1, 2},     {-1, 1, 3},
                                  {-1, 4, -4},   {-1 + 1 / 4096.0f, 4 - 1 / 4096.0f, -4.125f}};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.poly.vertices[i].position, expected[i]);
        EXPECT_EQ(r.poly.vertices[i].local, expected[i]);
    }
}

// Normals are unit vectors, colours carry on to later vertices and lists, texture coordinates
// are in 1/16 texel and normalised by the texture's size.
TEST(runlist, attributes)
{
    const std::vector<gcommand> list{
        gbegin(0),
        {0x21, {0x100u | 0u << 10 | 0x100u << 20}}, // (0.5, 0, 0.5)
        gcolour(31, 0, 0),
        gtexcoord(4, -2),
        gvertex(0, 0, 0),
        gvertex(1, 0, 0),
        gcolour(0, 31, 0),
        gvertex(0, 1, 0),
        gend(),
    };
    matrixslots slots;
    listcontext c{matrixstate{}, &slots, glm::vec3(1.0f), glm::vec2(8.0f, 4.0f)};
    scenepolygon p;
    EXPECT_FALSE(runlist(listof(list), c, p));
    ASSERT_EQ(p.vertices.size(), 3u);
    EXPECT_TRUE(p.hasnormals);
    EXPECT_TRUE(p.hascolours);
    EXPECT_NEAR(p.vertices[0].normal.x, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(p.vertices[0].normal.z, std::sqrt(0.5f), 1e-6);
    EXPECT_EQ(p.vertices[0].uv, glm::vec2(0.5f, -0.5f));
    EXPECT_EQ(p.vertices[1].colour, glm::vec3(1, 0, 0));
    EXPECT_EQ(p.vertices[2].colour, glm::vec3(0, 1, 0));
    EXPECT_EQ(c.colour, glm::vec3(0, 1, 0)); // the next list starts from it

    ran plain = run(group(0, 3));
    EXPECT_FALSE(plain.poly.hasnormals);
    EXPECT_EQ(plain.poly.vertices[0].normal, glm::vec3(0.0f));
}

// Restore takes a slot's matrix and what it is made of; scale multiplies it from the right.
TEST(runlist, matrixcommands)
{
    matrixslots slots;
    slots[5].m = glm::mat4(1.0f);
    slots[5].m[3] = glm::vec4(10, 0, 0, 1);
    slots[5].n = glm::mat3(1.0f);
    slots[5].base = 3;
    const std::vector<gcommand> list{
        gbegin(0),
        gvertex(1, 1, 1),
        {0x14, {5}},
        gvertex(1, 1, 1),
        {0x1B, {2 * 4096, 4096, 4096}},
        gvertex(1, 1, 1),
        gend(),
    };
    matrixstate start;
    start.base = 7;
    ran r = run(list, slots, start);
    ASSERT_EQ(r.poly.vertices.size(), 3u);
    EXPECT_EQ(r.poly.vertices[0].source, 7);
    EXPECT_EQ(r.poly.vertices[1].position, glm::vec3(11, 1, 1));
    EXPECT_EQ(r.poly.vertices[1].source, 3);
    EXPECT_EQ(r.poly.vertices[1].local, glm::vec3(1, 1, 1));
    EXPECT_EQ(r.poly.vertices[2].position, glm::vec3(12, 1, 1));
    EXPECT_EQ(r.poly.vertices[2].local, glm::vec3(2, 1, 1));
}

// A list stops at the first command it cannot run, keeping what it drew before, and says
// where: the offset of the packed word or parameter in the file.
TEST(runlist, damage)
{
    struct damagecase {
        const char* name;
        std::vector<gcommand> tail;
        std::size_t offset; // from the list's start
    };
    const damagecase cases[] = {
        {"unknown command", {{0x10, {}}}, 32},
        {"slot past 30", {{0x14, {31}}}, 36},
        {"primitive 4", {gbegin(4)}, 36},
    };
    for (const damagecase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<gcommand> list = group(0, 3);
        list.insert(list.end(), c.tail.begin(), c.tail.end());
        ran r = run(list);
        ASSERT_TRUE(r.stopped);
        EXPECT_EQ(r.stopped->offset, 0x100 + c.offset);
        EXPECT_EQ(r.poly.triangles, 1);
    }
    polygonsource cut = listof(group(0, 3));
    cut.list.resize(cut.list.size() - 6); // the End word, and half the last vertex's second word
    matrixslots slots;
    listcontext c{matrixstate{}, &slots, glm::vec3(1.0f), glm::vec2(1.0f)};
    scenepolygon p;
    std::optional<damage> d = runlist(cut, c, p);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->what, "display list of 'p': command 23 has its parameters past the end");
    EXPECT_EQ(p.vertices.size(), 2u);
}
