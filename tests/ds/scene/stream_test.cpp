// The render command stream run as the DS runs it, on models made in the test: the stack,
// the position scale, segment scale compensation, a skin blend, billboards and damage.
#include <gtest/gtest.h>

#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "displaylist.h"
#include "ds/scene/stream.h"

using namespace tavrik::ds;

namespace
{

constexpr std::size_t streamat = 0x200;

// A model of `nodes` nodes and one material whose only polygon is one triangle at (0, 1, 0),
// (1, 1, 0), (0, 2, 0), drawn by `stream`.
scenemodel model(std::size_t nodes, std::vector<std::uint8_t> stream,
                 std::vector<gcommand> list = {})
{
    scenemodel m;
    m.nodes.resize(nodes);
    m.materials.resize(1);
    if (list.empty())
        list = {gbegin(0), gvertex(0, 1, 0), gvertex(1, 1, 0), gvertex(0, 2, 0), gend()};
    m.source.polygons = {{"tri", 0x400, packcommands(list)}};
    m.source.stream = std::move(stream);
    m.source.streamoffset = streamat;
    return m;
}

void run(scenemodel& m, const glm::mat4& view = glm::mat4(1.0f))
{
    runstream(m, restpose(m), view, {});
}

glm::vec3 first(const scenemodel& m, std::size_t polygon = 0)
{
    return m.polygons.at(polygon).vertices.at(0).position;
}

glm::vec3 translationof(const glm::mat4& m)
{
    return glm::vec3(m[3]);
}

// envelope records of 84 bytes: a 3 x 3 for row vectors, a translation, the normals' 3 x 3
std::vector<std::uint8_t> envelope(glm::vec3 t)
{
    std::vector<std::uint8_t> out;
    auto put = [&](float v) {
        const auto w = static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 4096));
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                put(r == c ? 1.0f : 0.0f);
        if (pass == 0)
            for (int i = 0; i < 3; ++i)
                put(t[i]);
    }
    return out;
}

} // namespace

// 0x26 stores, 0x46 restores, 0x06 goes on from the current matrix, 0x03 restores a slot.
TEST(runstream, storeandrestore)
{
    scenemodel m = model(3, {0x26, 0, 0,    0, 0, // node 0, store slot 0
                             0x46, 1, 0,    0, 0, // node 1 from slot 0
                             0x06, 2, 1,    0,    // node 2 after node 1
                             0x04, 0, 0x05, 0,    // draw
                             0x03, 0, 0x05, 0,    // draw from slot 0
                             0x01});
    m.nodes[0].rest.translation = {1, 0, 0};
    m.nodes[1].rest.translation = {0, 2, 0};
    m.nodes[2].rest.translation = {0, 0, 3};
    run(m);
    EXPECT_FALSE(m.damaged);
    EXPECT_EQ(translationof(m.nodes[1].world), glm::vec3(1, 2, 0));
    EXPECT_EQ(translationof(m.nodes[2].world), glm::vec3(1, 2, 3));
    EXPECT_EQ(m.nodes[0].parent, -1); // a node that names itself as its parent is a root
    EXPECT_EQ(m.nodes[2].parent, 1);
    ASSERT_EQ(m.polygons.size(), 2u);
    EXPECT_EQ(first(m, 0), glm::vec3(1, 3, 3));
    EXPECT_EQ(m.polygons[0].node, 2);
    EXPECT_EQ(m.polygons[0].material, 0);
    EXPECT_EQ(first(m, 1), glm::vec3(1, 1, 0));
    EXPECT_EQ(m.polygons[1].node, 0);
    EXPECT_EQ(m.counted, (counts{6, 2, 2, 0}));
    EXPECT_EQ(m.box->min, glm::vec3(1, 1, 0));
    EXPECT_EQ(m.box->max, glm::vec3(2, 4, 3));
}

// 0x0B scales by the position scale, 0x2B by its inverse; vertices keep the scale in `local`.
TEST(runstream, positionscale)
{
    scenemodel m = model(1, {0x06, 0, 0, 0, 0x0B, 0x04, 0, 0x05, 0, 0x2B, 0x05, 0, 0x01});
    m.posscale = 4;
    m.invposscale = 0.25f;
    run(m);
    ASSERT_EQ(m.polygons.size(), 2u);
    EXPECT_EQ(first(m, 0), glm::vec3(0, 4, 0));
    EXPECT_EQ(m.polygons[0].vertices[0].local, glm::vec3(0, 4, 0));
    EXPECT_EQ(first(m, 1), glm::vec3(0, 1, 0));
}

// With scaling rule 1, a node whose command carries attribute bit 0 inherits its parent's
// scale in its translation only.
TEST(runstream, segmentscalecompensation)
{
    struct ssccase {
        const char* name;
        int rule;
        std::uint8_t attributes;
        float axis; // the length of node 1's X axis in model space
    };
    const ssccase cases[] = {
        {"compensated", 1, 1, 1},
        {"attribute without the rule", 0, 1, 2},
        {"rule without the attribute", 1, 2, 2},
    };
    for (const ssccase& c : cases) {
        SCOPED_TRACE(c.name);
        scenemodel m = model(2, {0x26, 0, 0, 0, 0, 0x46, 1, 0, c.attributes, 0, 0x01});
        m.scalingrule = c.rule;
        m.nodes[0].rest.scale = {2, 2, 2};
        m.nodes[1].rest.translation = {1, 0, 0};
        run(m);
        EXPECT_EQ(translationof(m.nodes[1].world), glm::vec3(2, 0, 0));
        EXPECT_FLOAT_EQ(glm::length(glm::vec3(m.nodes[1].world[0])), c.axis);
        EXPECT_EQ(m.nodes[1].compensate, c.rule == 1 && c.attributes == 1);
    }
}

// S[dest] = sum of weight / 256 · S[slot] · E(node): with envelopes that undo the nodes' rest
// matrices, the blend is the identity at rest and follows the nodes in a pose.
TEST(runstream, skinblend)
{
    const std::vector<gcommand> list{gbegin(0),        {0x14, {2}},      gvertex(0, 1, 0),
                                     gvertex(1, 1, 0), gvertex(0, 2, 0), gend()};
    scenemodel m = model(2, {0x26, 0, 0,    0, 0,                     // node 0 into slot 0
                             0x66, 1, 0,    0, 1,   5,                // node 1 alone into slot 1
                             0x09, 2, 2,    0, 0,   0x80, 1, 1, 0x80, // slot 2: half of each
                             0x04, 0, 0x05, 0, 0x01},
                         list);
    m.nodes[0].rest.translation = {1, 0, 0};
    m.nodes[1].rest.translation = {-1, 0, 0};
    m.source.envelopes = envelope({-1, 0, 0});
    std::vector<std::uint8_t> second = envelope({1, 0, 0});
    m.source.envelopes.insert(m.source.envelopes.end(), second.begin(), second.end());
    run(m);
    EXPECT_FALSE(m.damaged);
    ASSERT_EQ(m.polygons.size(), 1u);
    const scenepolygon& p = m.polygons[0];
    EXPECT_TRUE(p.skinned);
    EXPECT_EQ(p.node, -1);
    EXPECT_EQ(p.vertices[0].position, glm::vec3(0, 1, 0));
    const matrixsource& src = m.sources.at(static_cast<std::size_t>(p.vertices[0].source));
    EXPECT_TRUE(src.blend);
    ASSERT_EQ(src.influences.size(), 2u);
    EXPECT_EQ(src.influences[0].node, 0);
    EXPECT_EQ(src.influences[1].node, 1);
    EXPECT_FLOAT_EQ(src.influences[0].weight, 0.5f);
    EXPECT_EQ(translationof(src.influences[0].bind), glm::vec3(-1, 0, 0));

    std::vector<nodetransform> pose = restpose(m);
    pose[0].translation = {3, 0, 0};
    runstream(m, pose, glm::mat4(1.0f), {});
    EXPECT_EQ(first(m), glm::vec3(1, 1, 0));
    // the sources give the same position as the stream
    glm::vec4 sum(0.0f);
    const scenevertex& v = m.polygons[0].vertices[0];
    for (const influence& f : m.sources[static_cast<std::size_t>(v.source)].influences)
        sum += f.weight * (m.nodes[static_cast<std::size_t>(f.node)].world * f.bind *
                           glm::vec4(v.local, 1.0f));
    EXPECT_EQ(glm::vec3(sum), v.position);
}

// In view space a billboard keeps its translation and axis lengths and loses its rotation; the
// Y kind keeps its Y axis and turns about it to face the viewer.
TEST(runstream, billboards)
{
    const glm::mat4 view = glm::rotate(glm::mat4(1.0f), glm::radians(30.0f), glm::vec3(1, 0, 0)) *
                           glm::rotate(glm::mat4(1.0f), glm::radians(50.0f), glm::vec3(0, 1, 0));
    for (std::uint8_t code : {0x07, 0x08}) {
        SCOPED_TRACE(code);
        scenemodel m = model(1, {0x06, 0, 0, 0, code, 0, 0x04, 0, 0x05, 0, 0x01});
        m.nodes[0].rest.translation = {1, 2, 3};
        m.nodes[0].rest.scale = {2, 2, 2};
        m.nodes[0].rest.rotation =
            glm::mat3(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0)));
        run(m, view);
        EXPECT_TRUE(m.billboards);
        const glm::mat4 inview = view * m.nodes[0].world;
        const glm::vec3 x(inview[0]), y(inview[1]), z(inview[2]);
        EXPECT_NEAR(glm::length(x), 2, 1e-5);
        EXPECT_NEAR(glm::length(z), 2, 1e-5);
        EXPECT_NEAR(glm::distance(translationof(m.nodes[0].world), glm::vec3(1, 2, 3)), 0, 1e-5);
        if (code == 0x07) {
            EXPECT_NEAR(glm::distance(z, glm::vec3(0, 0, 2)), 0, 1e-5);
            EXPECT_EQ(m.nodes[0].board, billboard::full);
        } else {
            const glm::vec3 kept =
                glm::vec3((view * glm::mat4(m.nodes[0].rest.rotation))[1]) * 2.0f;
            EXPECT_NEAR(glm::distance(y, kept), 0, 1e-5);
            EXPECT_NEAR(z.x, 0, 1e-5); // turned towards the viewer
            EXPECT_NEAR(glm::dot(y, z), 0, 1e-5);
            EXPECT_EQ(m.nodes[0].board, billboard::yaxis);
        }
    }
}

// 0x02 hides the draws that follow it up to the next 0x02, whatever matrix draws them; a
// visibility animation's value replaces the stored one for the nodes it gives. Hidden draws are
// kept, marked, and counted apart.
TEST(runstream, visibility)
{
    // node 1 is node 0's child; node 2 is never named by 0x02
    const std::vector<std::uint8_t> stream{
        0x06, 0, 0, 0,    0x04, 0, 0x05, 0,           // drawn before any 0x02
        0x02, 0, 0, 0x05, 0,                          // node 0 stored hidden
        0x06, 1, 0, 0,    0x05, 0,                    // under the child, still after node 0's 0x02
        0x02, 1, 1, 0x05, 0,                          // node 1 stored visible
        0x06, 2, 0, 0,    0x05, 0, 0x02, 0, 0, 0x01}; // under node 2, after node 1's 0x02
    struct viscase {
        const char* name;
        std::vector<visibility> vis;
        std::vector<bool> hidden;  // per draw
        std::vector<bool> visible; // per node, after the run
    };
    using v = visibility;
    const viscase cases[] = {
        {"stored", {}, {false, true, true, false, false}, {false, true, true}},
        {"hidden node shown", {v::shown}, {false, false, false, false, false}, {true, true, true}},
        {"visible node hidden",
         {v::stored, v::hidden},
         {false, true, true, true, true},
         {false, false, true}},
        {"a node never named",
         {v::stored, v::stored, v::hidden},
         {false, true, true, false, false},
         {false, true, true}},
    };
    for (const viscase& c : cases) {
        SCOPED_TRACE(c.name);
        scenemodel m = model(3, stream);
        runstream(m, restpose(m), glm::mat4(1.0f), {}, c.vis);
        EXPECT_FALSE(m.damaged);
        ASSERT_EQ(m.polygons.size(), c.hidden.size());
        int hidden = 0;
        for (std::size_t i = 0; i < c.hidden.size(); ++i) {
            EXPECT_EQ(m.polygons[i].hidden, c.hidden[i]) << "draw " << i;
            hidden += c.hidden[i];
        }
        EXPECT_EQ(m.polygons[0].visnode, -1);
        EXPECT_EQ(m.polygons[2].visnode, 0);
        EXPECT_EQ(m.polygons[4].visnode, 1);
        for (std::size_t n = 0; n < 3; ++n)
            EXPECT_EQ(m.nodes[n].visible, c.visible[n]) << "node " << n;
        EXPECT_EQ(m.hidden, (counts{3 * hidden, hidden, hidden, 0}));
        const int drawn = 5 - hidden;
        EXPECT_EQ(m.counted, (counts{3 * drawn, drawn, drawn, 0}));
        EXPECT_EQ(m.box.has_value(), drawn > 0);
    }
}

// A pose of another length than the nodes gives the rest pose, and is read no further than it
// goes (AddressSanitizer watches the reads).
TEST(runstream, poseofanotherlength)
{
    scenemodel m = model(3, {0x06, 0, 0, 0, 0x06, 1, 0, 0, 0x06, 2, 1, 0, 0x04, 0, 0x05, 0, 0x01});
    m.nodes[2].rest.translation = {0, 0, 5};
    run(m);
    const glm::vec3 rest = first(m);
    std::vector<nodetransform> one(1);
    one[0].translation = {7, 0, 0};
    runstream(m, one, glm::mat4(1.0f), {});
    EXPECT_EQ(first(m), rest);
    EXPECT_EQ(translationof(m.nodes[2].world), glm::vec3(0, 0, 5));
}

// The stream stops at the first command it cannot run, keeping what it drew, and says where.
TEST(runstream, damage)
{
    struct damagecase {
        const char* name;
        std::vector<std::uint8_t> tail;
        const char* what;
        bool last = false; // the stream ends with the tail
    };
    const damagecase cases[] = {
        {"unknown code", {0x1F}, "render command stream: unknown code 1f"},
        {"node past the nodes", {0x06, 9, 0, 0}, "render command stream: names node 9 of 1"},
        {"slot past 30", {0x03, 31}, "render command stream: names slot 31"},
        {"material past the materials", {0x04, 5}, "render command stream: names material 5 of 1"},
        {"texture matrix of a material past them",
         {0x0D, 2, 0},
         "render command stream: names material 2 of 1"},
        {"polygon past the polygons", {0x05, 3}, "render command stream: draws polygon 3 of 1"},
        {"parameters cut", {0x66, 0, 0}, "render command stream: parameters past the end", true},
        {"no envelopes",
         {0x09, 2, 1, 0, 0, 0xFF},
         "render command stream: the envelope of node 0 lies past the end of the model"},
    };
    const std::vector<std::uint8_t> head{0x06, 0, 0, 0, 0x04, 0, 0x05, 0};
    for (const damagecase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> stream = head;
        stream.insert(stream.end(), c.tail.begin(), c.tail.end());
        if (!c.last) stream.insert(stream.end(), {0x05, 0, 0x01});
        scenemodel m = model(1, stream);
        run(m);
        ASSERT_TRUE(m.damaged);
        EXPECT_EQ(m.damaged->offset, streamat + head.size());
        EXPECT_EQ(m.damaged->what, c.what);
        EXPECT_EQ(m.polygons.size(), 1u);
    }
}

// Materials of modes 2 and 3 make their texture coordinates: from the view-space normal, a
// sphere map (1 + n.x) / 2, (1 - n.y) / 2; from model-space positions, the position; both
// through the effect matrix when there is one. Other modes keep the list's coordinates.
TEST(runstream, texturecoordinatesmade)
{
    glm::mat4 effect(0.0f); // s = x / 2 + 1 / 8, t = -z / 4
    effect[0][0] = 0.5f, effect[2][1] = -0.25f, effect[3][0] = 0.125f, effect[3][3] = 1;
    // normal towards +x, the vertices at x = 0, 1, 0 and z = 2
    const std::vector<gcommand> list = {
        gnormal(1, 0, 0), gtexcoord(4, 4),  gbegin(0), gvertex(0, 1, 2),
        gvertex(1, 1, 2), gvertex(0, 2, 2), gend()};
    struct texgencase {
        const char* name;
        int mode;
        std::optional<glm::mat4> effect;
        glm::mat4 view;
        glm::vec2 first, second; // the first two vertices' coordinates
    };
    const glm::mat4 front(1.0f);
    // turned 90 degrees about y: the normal +x points away from the viewer
    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), {0, 1, 0});
    const texgencase cases[] = {
        {"as given", 0, std::nullopt, front, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"normals, from the front", 2, std::nullopt, front, {1, 0.5f}, {1, 0.5f}},
        {"normals, turned", 2, std::nullopt, turned, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"positions", 3, std::nullopt, front, {0, 1}, {1, 1}},
        {"positions through the effect matrix", 3, effect, front, {0.125f, -0.5f}, {0.625f, -0.5f}},
        {"normals through the effect matrix", 2, effect, front, {0.8125f, 0.5f}, {0.8125f, 0.5f}},
    };
    for (const texgencase& c : cases) {
        SCOPED_TRACE(c.name);
        scenemodel m = model(1, {0x06, 0, 0, 0, 0x04, 0, 0x0D, 0, 0, 0x05, 0, 0x01}, list);
        m.materials[0].texgen = c.mode;
        m.materials[0].effect = c.effect;
        m.materials[0].texwidth = m.materials[0].texheight = 8; // (4, 4) is its middle
        run(m, c.view);
        EXPECT_FALSE(m.damaged);
        EXPECT_EQ(m.normaluvs, c.mode == 2);
        const std::vector<scenevertex>& v = m.polygons.at(0).vertices;
        ASSERT_EQ(v.size(), 3u);
        EXPECT_NEAR(glm::distance(v[0].uv, c.first), 0, 1e-3f);
        EXPECT_NEAR(glm::distance(v[1].uv, c.second), 0, 1e-3f);
    }
}

// A stream that draws its lists past the vertex bound stops there, before it fills the memory.
TEST(runstream, vertexbound)
{
    std::vector<gcommand> list{gbegin(0)};
    for (int i = 0; i < 1024; ++i)
        list.push_back(gvertex(static_cast<float>(i % 7), 0, 0));
    list.push_back(gend());
    std::vector<std::uint8_t> stream{0x06, 0, 0, 0, 0x04, 0};
    for (int i = 0; i < 1100; ++i)
        stream.insert(stream.end(), {0x05, 0});
    scenemodel m = model(1, stream, list);
    run(m);
    ASSERT_TRUE(m.damaged);
    EXPECT_EQ(m.damaged->what, "display list of 'tri': the model draws more than 1048576 vertices");
    EXPECT_EQ(m.counted.vertices, 1 << 20);
}

// Every vertex is the sum of weight · world · bind · local over its source's influences, also
// where the stream places a node again after drawing with it.
TEST(runstream, sourcesgivethepositions)
{
    scenemodel m = model(1, {0x26, 0, 0, 0, 0, 0x04, 0, 0x05, 0, 0x06, 0, 0, 0, 0x05, 0, 0x01});
    m.nodes[0].rest.translation = {1, 0, 0};
    run(m);
    ASSERT_EQ(m.polygons.size(), 2u);
    EXPECT_EQ(first(m, 0), glm::vec3(1, 1, 0));
    EXPECT_EQ(first(m, 1), glm::vec3(2, 1, 0));
    for (const scenepolygon& p : m.polygons)
        for (const scenevertex& v : p.vertices) {
            glm::vec4 sum(0.0f);
            for (const influence& f : m.sources.at(static_cast<std::size_t>(v.source)).influences)
                sum += f.weight * (m.nodes[static_cast<std::size_t>(f.node)].world * f.bind *
                                   glm::vec4(v.local, 1.0f));
            EXPECT_EQ(glm::vec3(sum), v.position) << p.name;
        }
}
