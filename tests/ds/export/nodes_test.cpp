// The node mapping: every rest pose drawn exactly, one glTF node per scene node unless its
// transform has shear, and the extra node where it has.
#include <gtest/gtest.h>

#include "cases.h"
#include "fixture.h"

using namespace tavrik::ds;

TEST(mapnodes, restposeexact)
{
    for (const namedscene& c : nodecases()) {
        SCOPED_TRACE(c.name);
        std::optional<tinygltf::Model> g = exportandread(c.s);
        ASSERT_TRUE(g);
        expectsamedrawing(c.s, *g);
        // each scene node keeps its name, and its glTF world is the stream's within the shear
        // that one node may leave to the vertices
        const std::vector<glm::dmat4> worlds = nodeworlds(*g);
        for (const scenenode& n : c.s.models[0].nodes) {
            const int k = nodenamed(*g, n.name);
            ASSERT_GE(k, 0) << n.name;
            const glm::dmat4 want(n.world);
            for (int col = 0; col < 4; ++col)
                for (int row = 0; row < 3; ++row)
                    EXPECT_NEAR(worlds[static_cast<std::size_t>(k)][col][row], want[col][row], 1e-2)
                        << n.name;
        }
    }
}

TEST(mapnodes, extranodes)
{
    struct expectation {
        const char* scene;
        const char* extra; // the extra node above a scene node; "" when none is expected
    };
    const expectation cases[] = {
        {"stored rotation", ""},        {"compensation", "child (parent scale)"},
        {"shear", "sheared (shear)"},   {"ring", ""},
        {"flattened", "under (shear)"}, {"billboard", ""}};
    const std::vector<namedscene> scenes = nodecases();
    for (const expectation& c : cases) {
        SCOPED_TRACE(c.scene);
        const scene& s = std::find_if(scenes.begin(), scenes.end(), [&](auto& n) {
                             return n.name == c.scene;
                         })->s;
        std::optional<tinygltf::Model> g = exportandread(s);
        ASSERT_TRUE(g);
        const std::size_t plain = s.models[0].nodes.size() + 1; // and the model's own node
        EXPECT_EQ(g->nodes.size(), plain + (*c.extra ? 1 : 0));
        if (!*c.extra) continue;
        const int k = nodenamed(*g, c.extra);
        ASSERT_GE(k, 0);
        ASSERT_EQ(g->nodes[static_cast<std::size_t>(k)].children.size(), 1u);
        const int below = g->nodes[static_cast<std::size_t>(k)].children[0];
        EXPECT_EQ(std::string(c.extra).rfind(g->nodes[static_cast<std::size_t>(below)].name, 0),
                  0u);
    }
}

TEST(mapnodes, compensationholdstheparentsinversescale)
{
    const std::vector<namedscene> scenes = nodecases();
    std::optional<tinygltf::Model> g = exportandread(scenes[1].s);
    ASSERT_TRUE(g);
    const tinygltf::Node& upper =
        g->nodes[static_cast<std::size_t>(nodenamed(*g, "child (parent scale)"))];
    EXPECT_EQ(upper.scale, (std::vector<double>{0.5, 1, 1}));
    EXPECT_TRUE(upper.rotation.empty());
    EXPECT_EQ(upper.translation, (std::vector<double>{1, 0, 0}));
    const tinygltf::Node& child = g->nodes[static_cast<std::size_t>(nodenamed(*g, "child"))];
    ASSERT_EQ(child.scale.size(), 3u);
    EXPECT_NEAR(child.scale[1], 3, 1e-6);
}
