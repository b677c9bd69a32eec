// Skins: joints and inverse bind matrices that give the DS's rest pose, a joint for each
// node and bind, at most four normalised weights.
#include <gtest/gtest.h>

#include <algorithm>

#include "cases.h"
#include "fixture.h"

using namespace tavrik::ds;

namespace
{

const scene& skincase(const std::vector<namedscene>& cases, const std::string& name)
{
    return std::find_if(cases.begin(), cases.end(), [&](auto& c) { return c.name == name; })->s;
}

std::vector<std::string> jointnames(const tinygltf::Model& g)
{
    std::vector<std::string> names;
    for (int j : g.skins.at(0).joints)
        names.push_back(g.nodes[static_cast<std::size_t>(j)].name);
    return names;
}

} // namespace

TEST(addmeshes, skinsrestposeexact)
{
    for (const namedscene& c : skincases()) {
        SCOPED_TRACE(c.name);
        std::optional<tinygltf::Model> g = exportandread(c.s);
        ASSERT_TRUE(g);
        if (c.name != "five influences") expectsamedrawing(c.s, *g);
        ASSERT_EQ(g->skins.size(), 1u);
        // the skinned mesh's node is a top node of the scene, with no transform of its own
        const int node = g->scenes[0].nodes.back();
        EXPECT_EQ(g->nodes[static_cast<std::size_t>(node)].skin, 0);
        EXPECT_TRUE(g->nodes[static_cast<std::size_t>(node)].translation.empty());
    }
}

TEST(addmeshes, joints)
{
    struct expectation {
        const char* scene;
        std::vector<std::string> joints;
    };
    const expectation cases[] = {
        {"two nodes", {"a", "b"}},
        {"two binds", {"a", "a (bind 1)"}},
        {"several nodes", {"a", "b"}},
        {"model space", {"b", "model (model space)"}},
    };
    const std::vector<namedscene> scenes = skincases();
    for (const expectation& c : cases) {
        SCOPED_TRACE(c.scene);
        std::optional<tinygltf::Model> g = exportandread(skincase(scenes, c.scene));
        ASSERT_TRUE(g);
        EXPECT_EQ(jointnames(*g), c.joints);
    }
}

TEST(addmeshes, fourweightsnormalised)
{
    std::optional<tinygltf::Model> g = exportandread(skincase(skincases(), "five influences"));
    ASSERT_TRUE(g);
    const tinygltf::Primitive& p = g->meshes.at(0).primitives.at(0);
    const std::vector<double> w = accessorvalues(*g, p.attributes.at("WEIGHTS_0"));
    const std::vector<double> j = accessorvalues(*g, p.attributes.at("JOINTS_0"));
    ASSERT_EQ(w.size(), 12u);
    for (std::size_t v = 0; v < 3; ++v) {
        // the four largest of 100, 60, 40, 30, 26 (over 256), in that order
        const double sum = 100 + 60 + 40 + 30;
        const double want[4] = {100 / sum, 60 / sum, 40 / sum, 30 / sum};
        float total = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(w[4 * v + k], want[k], 1e-6);
            EXPECT_EQ(j[4 * v + k], double(k));
            total += static_cast<float>(w[4 * v + k]);
        }
        EXPECT_FLOAT_EQ(total, 1.0f);
    }
}

TEST(addmeshes, inversebindsaretheenvelopes)
{
    // node b's envelope is the inverse of its world: so is its inverse bind matrix
    std::optional<tinygltf::Model> g = exportandread(skincase(skincases(), "two nodes"));
    ASSERT_TRUE(g);
    const std::vector<double> ibm = accessorvalues(*g, g->skins[0].inverseBindMatrices);
    const glm::dmat4 want =
        glm::inverse(glm::dmat4(skincase(skincases(), "two nodes").models[0].nodes[1].world));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ibm[16 + static_cast<std::size_t>(i)], want[i / 4][i % 4], 1e-3);
}
