// The model block writer: models read back by the DS view as written (nodes, materials, the
// draws and their counts, the header's statistics and box), skins with their blends, a
// hierarchy that needs more slots than the stack holds, and the limits as errors.
#include <gtest/gtest.h>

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
