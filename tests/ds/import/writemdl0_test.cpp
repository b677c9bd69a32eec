// The model block writer: models read back by the DS view as written (nodes, materials, the
// draws and their counts, the header's statistics and box), skins with their blends, a
// hierarchy that needs more slots than the stack holds, and the limits as errors.
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "ds/import/noderecord.h"
#include "ds/import/writemdl0.h"
#include "ds/import/writetex0.h"
#include "ds/scene/build.h"
#include "support/boxcheck.h"

using namespace tavrik;
using namespace tavrik::ds;

namespace
{

listvertex vertex(float x, float y, float z, int matrix = -1)
{
    listvertex v;
    v.position = {std::int32_t(x * fxone), std::int32_t(y * fxone), std::int32_t(z * fxone)};
    v.matrix = matrix;
    return v;
}

// A quad from (x, y) to (x + 1, y + 1) at z = 0, in the space of the matrix that draws it.
polygonrecord quadpolygon(const std::string& name, float x, float y, int matrix = -1)
{
    polygonrecord p;
    p.name = name;
    p.groups.push_back({1,
                        {vertex(x, y, 0, matrix), vertex(x + 1, y, 0, matrix),
                         vertex(x + 1, y + 1, 0, matrix), vertex(x, y + 1, 0, matrix)}});
    return p;
}

noderecord node(const std::string& name, int parent, float tx = 0, float ty = 0)
{
    noderecord n;
    n.name = name;
    n.parent = parent;
    n.translation = {std::int32_t(tx * fxone), std::int32_t(ty * fxone), 0};
    return n;
}

scenematerial material(const std::string& name)
{
    scenematerial m;
    m.name = name;
    return m;
}

modelrecord onequad()
{
    modelrecord m;
    m.name = "m";
    m.nodes = {node("root", -1)};
    m.materials = {material("mat")};
    m.polygons = {quadpolygon("polygon0", 0, 0)};
    m.draws = {{0, 0, 0, -1}};
    return m;
}

std::optional<scene> readback(const core::result<bytes>& block)
{
    if (!block) {
        ADD_FAILURE() << block.error().text;
        return std::nullopt;
    }
    core::result<scene> s = buildscene(*block, 0, std::nullopt);
    EXPECT_TRUE(s) << s.error().text;
    if (!s) return std::nullopt;
    return std::move(*s);
}

void expectheaderagrees(const scenemodel& m)
{
    EXPECT_EQ(m.counted, m.header);
    ASSERT_TRUE(m.box);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(m.box->min[c], m.headerbox.min[c], boxtolerance(m, m.box->min[c]));
        EXPECT_NEAR(m.box->max[c], m.headerbox.max[c], boxtolerance(m, m.box->max[c]));
        EXPECT_LE(m.headerbox.min[c], m.box->min[c]);
        EXPECT_GE(m.headerbox.max[c], m.box->max[c]);
    }
    EXPECT_FALSE(m.damaged) << m.damaged->what;
}

} // namespace

// One quad drawn by one node: the scene draws it at the position scale, and the header holds
// what the scene counts and the box it spans.
TEST(writemdl0, quadreadsback)
{
    modelrecord m = onequad();
    m.posscale = 4 * fxone;
    m.nodes[0].translation = {10 * fxone, 0, 0};
    const std::optional<scene> s = readback(writemdl0(std::span(&m, 1)));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->models.size(), 1u);
    const scenemodel& got = s->models[0];
    EXPECT_EQ(got.name, "m");
    EXPECT_EQ(got.posscale, 4.0f);
    ASSERT_EQ(got.polygons.size(), 1u);
    EXPECT_EQ(got.polygons[0].quads, 1);
    EXPECT_EQ(got.polygons[0].node, 0);
    EXPECT_EQ(got.counted, (counts{4, 1, 0, 1}));
    EXPECT_EQ(got.box->min, glm::vec3(10, 0, 0));
    EXPECT_EQ(got.box->max, glm::vec3(14, 4, 0));
    expectheaderagrees(got);
}

// Rotations in the three forms a node record has, scales and billboards come back as given.
TEST(writemdl0, nodeforms)
{
    modelrecord m = onequad();
    const double c = std::cos(0.5), sn = std::sin(0.5);
    struct rotcase {
        const char* name;
        glm::dmat3 r;
        rotationform form;
    };
    const rotcase rots[] = {
        {"none", glm::dmat3(1.0), rotationform::none},
        {"about y", glm::dmat3(c, 0, -sn, 0, 1, 0, sn, 0, c), rotationform::pivot},
        {"about x, mirrored", glm::dmat3(-1, 0, 0, 0, c, sn, 0, -sn, c), rotationform::pivot},
        {"full",
         glm::dmat3(c, sn, 0, -sn, c, 0, 0, 0, 1) * glm::dmat3(1, 0, 0, 0, c, sn, 0, -sn, c),
         rotationform::full},
    };
    for (const rotcase& r : rots) {
        noderecord n = node(std::string("n") + std::to_string(&r - rots), 0);
        ASSERT_FALSE(quantise(n, glm::dvec3(1, 2, 3), r.r, glm::dvec3(1, 2, 0.5)));
        n.board = &r == rots + 1 ? billboard::yaxis : billboard::none;
        m.nodes.push_back(n);
    }
    const std::optional<scene> s = readback(writemdl0(std::span(&m, 1)));
    ASSERT_TRUE(s);
    const scenemodel& got = s->models[0];
    ASSERT_EQ(got.nodes.size(), 5u);
    for (std::size_t i = 0; i < std::size(rots); ++i) {
        SCOPED_TRACE(rots[i].name);
        const scenenode& n = got.nodes[i + 1];
        EXPECT_EQ(n.form, rots[i].form);
        EXPECT_EQ(n.parent, 0);
        EXPECT_TRUE(n.placed);
        EXPECT_EQ(n.rest, transformof(m.nodes[i + 1]));
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                EXPECT_NEAR(n.rest.rotation[col][row], rots[i].r[col][row], 1.0 / 4096);
        EXPECT_EQ(n.rest.scale, glm::vec3(1, 2, 0.5));
        EXPECT_EQ(n.board, i == 1 ? billboard::yaxis : billboard::none);
    }
}

// Two nodes and a quad whose corners are moved by node 1, by node 2 and by half of each: the
// stream blends the two into a slot, the list restores it, and the DS view draws the corners at
// rest where their nodes' worlds and envelopes put them.
TEST(writemdl0, skinblends)
{
    modelrecord m = onequad();
    m.nodes = {node("root", -1), node("left", 0, -2, 0), node("right", 0, 2, 0)};
    m.matrices = {{{{1, 256}}}, {{{2, 256}}}, {{{1, 128}, {2, 128}}}};
    m.polygons = {quadpolygon("polygon0", 0, 0)};
    auto& corners = m.polygons[0].groups[0].vertices;
    corners[0].matrix = 0;
    corners[1].matrix = 1;
    corners[2].matrix = corners[3].matrix = 2;
    m.draws = {{0, 0, -1, -1}};
    // envelopes: node 1 and 2 take a skinned vertex from model space to their own
    for (const noderecord& n : m.nodes) {
        const glm::dvec3 t(n.translation[0] / 4096.0, n.translation[1] / 4096.0, 0);
        m.envelopes.push_back({glm::translate(glm::dmat4(1.0), -t), glm::dmat3(1.0)});
    }
    const std::optional<scene> s = readback(writemdl0(std::span(&m, 1)));
    ASSERT_TRUE(s);
    const scenemodel& got = s->models[0];
    ASSERT_EQ(got.polygons.size(), 1u);
    const scenepolygon& p = got.polygons[0];
    EXPECT_TRUE(p.skinned);
    ASSERT_EQ(p.vertices.size(), 4u);
    // corner 0 at (0, 0) in node 1's space: at (-2, 0); corner 1 at (1, 0) in node 2's: (3, 0);
    // the blended ones where model space has them
    EXPECT_EQ(p.vertices[0].position, glm::vec3(-2, 0, 0));
    EXPECT_EQ(p.vertices[1].position, glm::vec3(3, 0, 0));
    EXPECT_EQ(p.vertices[2].position, glm::vec3(1, 1, 0));
    EXPECT_EQ(p.vertices[3].position, glm::vec3(0, 1, 0));
    expectheaderagrees(got);
}

// A root with 40 children that each draw, in an order that goes back to each one again after
// all the others: more matrices than slots, made again from the root when needed. Every draw
// lands where its node puts it.
TEST(writemdl0, slotsrunshort)
{
    modelrecord m = onequad();
    m.polygons.clear();
    m.draws.clear();
    const int n = 40;
    for (int i = 0; i < n; ++i) {
        m.nodes.push_back(node("n" + std::to_string(i), 0, float(2 * i), 0));
        noderecord& child = m.nodes.back();
        child.translation[2] = fxone; // z 1, so that children's worlds need a matrix each
        m.nodes.push_back(node("c" + std::to_string(i), 2 * i + 1, 0, float(i)));
        m.polygons.push_back(quadpolygon("polygon" + std::to_string(i), 0, 0));
    }
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i)
            m.draws.push_back({i, 0, pass ? 2 * i + 1 : 2 * i + 2, -1});
    const std::optional<scene> s = readback(writemdl0(std::span(&m, 1)));
    ASSERT_TRUE(s);
    const scenemodel& got = s->models[0];
    ASSERT_EQ(got.polygons.size(), std::size_t(2 * n));
    for (std::size_t d = 0; d < got.polygons.size(); ++d) {
        SCOPED_TRACE(d);
        const int i = int(d) % n;
        const bool second = d >= std::size_t(n);
        const glm::vec3 corner(float(2 * i), second ? 0.0f : float(i), 1);
        EXPECT_EQ(got.polygons[d].vertices[0].position, corner);
    }
    expectheaderagrees(got);
}

// A skinned polygon whose vertices need more matrices at once than the stack holds is an error
// with its figures; so are the block's other limits.
TEST(writemdl0, limits)
{
    struct limitcase {
        const char* name;
        std::function<void(modelrecord&)> make;
        std::string error;
    };
    const limitcase cases[] = {
        {"matrices at once",
         [](modelrecord& m) {
             for (int i = 0; i < 40; ++i) {
                 m.nodes.push_back(node("j" + std::to_string(i), 0));
                 m.matrices.push_back({{{i + 1, 256}}});
             }
             m.envelopes.assign(m.nodes.size(), {});
             polygonrecord p;
             p.name = "body";
             p.groups.push_back({0, {}});
             for (int i = 0; i < 39; ++i)
                 p.groups[0].vertices.push_back(vertex(float(i) / 8, 0, 0, i));
             m.polygons = {p};
             m.draws = {{0, 0, -1, -1}};
         },
         "model 'm': polygon 'body' is drawn by 39 matrices at once (39 joints, 0 blends), with "
         "the joints its blends need: the DS's matrix stack holds 31, one of them kept for the "
         "root"},
        {"nodes",
         [](modelrecord& m) {
             for (int i = 0; i < 255; ++i)
                 m.nodes.push_back(node("n" + std::to_string(i), 0));
         },
         "model 'm': 256 nodes: a model holds 255"},
        {"a name of 17 bytes", [](modelrecord& m) { m.materials[0].name = "seventeen_bytes__"; },
         "model 'm': material names: 'seventeen_bytes__' is longer than 16 bytes"},
        {"two nodes of one name", [](modelrecord& m) { m.nodes.push_back(node("root", 0)); },
         "model 'm': node names: 'root' is named twice"},
    };
    for (const limitcase& c : cases) {
        SCOPED_TRACE(c.name);
        modelrecord m = onequad();
        c.make(m);
        const core::result<bytes> b = writemdl0(std::span(&m, 1));
        ASSERT_FALSE(b);
        EXPECT_EQ(b.error().text, c.error);
    }
}
