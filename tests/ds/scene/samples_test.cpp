// The example and every sample, built as the DS draws them, against what their headers record.
#include <gtest/gtest.h>

#include "ds/scene/loadscene.h"
#include "support/boxcheck.h"
#include "support/samples.h"

using namespace tavrik::ds;

namespace
{

void expectheadermatch(const std::string& path)
{
    tavrik::core::result<scene> s = loadscenefile(path);
    ASSERT_TRUE(s) << s.error().text;
    EXPECT_TRUE(s->failures.empty());
    EXPECT_TRUE(s->warnings.empty());
    for (const scenemodel& m : s->models) {
        SCOPED_TRACE(m.name);
        EXPECT_FALSE(m.damaged) << m.damaged->what;
        EXPECT_EQ(m.counted, m.header);
        ASSERT_TRUE(m.box);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(m.box->min[axis], m.headerbox.min[axis],
                        boxtolerance(m, m.headerbox.min[axis]));
            EXPECT_NEAR(m.box->max[axis], m.headerbox.max[axis],
                        boxtolerance(m, m.headerbox.max[axis]));
        }
    }
}

} // namespace

TEST(buildscene, examplematchesitsheader)
{
    expectheadermatch(std::string(TAVRIK_SOURCE) + "/examples/example.tavrik");
}

TEST(buildscene, samplesmatchtheirheaders)
{
    TAVRIK_NEED_SAMPLES();
    for (const std::string& name : samplenames()) {
        SCOPED_TRACE(name);
        expectheadermatch(samplesdir() + "/" + name + ".tavrik");
    }
}

// The archive's models, two of which store most of their draws as hidden: with those, the
// counts are the header's.
TEST(buildscene, archivedmodelscounthiddendraws)
{
    TAVRIK_NEED_SAMPLES();
    struct membercase {
        const char* member;
        bool hides;
    };
    const membercase cases[] = {{"show.narc/0", false},
                                {"show.narc/4", false},
                                {"show.narc/7", true},
                                {"show.narc/12", false},
                                {"show.narc/15", true}};
    for (const membercase& c : cases) {
        SCOPED_TRACE(c.member);
        const std::vector<std::uint8_t> bytes = samplebytes(c.member);
        ASSERT_FALSE(bytes.empty());
        tavrik::core::result<scene> s = loadscenebytes(bytes, std::nullopt);
        ASSERT_TRUE(s) << s.error().text;
        for (const scenemodel& m : s->models) {
            EXPECT_FALSE(m.damaged);
            const counts& a = m.counted;
            const counts& h = m.hidden;
            EXPECT_EQ((counts{a.vertices + h.vertices, a.polygons + h.polygons,
                              a.triangles + h.triangles, a.quads + h.quads}),
                      m.header);
            EXPECT_EQ(h.polygons > 0, c.hides);
        }
    }
}

// The archive's model whose two ripple tori make their texture coordinates from positions
// through an effect matrix (s = x / 29.9, t = -z / 29.9): at rest they reach several texels of
// their 64 x 64 texture along s and along t, where the lists give none.
TEST(buildscene, archivedpositionmapping)
{
    TAVRIK_NEED_SAMPLES();
    const std::vector<std::uint8_t> bytes = samplebytes("effects.narc/24");
    ASSERT_FALSE(bytes.empty());
    tavrik::core::result<scene> s = loadscenebytes(bytes, std::nullopt);
    ASSERT_TRUE(s) << s.error().text;
    ASSERT_EQ(s->models.size(), 1u);
    const scenemodel& m = s->models[0];
    int mapped = 0;
    for (const scenepolygon& p : m.polygons) {
        const scenematerial& mat = m.materials.at(static_cast<std::size_t>(p.material));
        if (mat.texgen != 3) continue;
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(mat.effect);
        EXPECT_NEAR((*mat.effect)[0][0], 0.0334, 1e-4);
        EXPECT_NEAR((*mat.effect)[2][1], -0.0334, 1e-4);
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const scenevertex& v : p.vertices) {
            lo = glm::min(lo, v.uv);
            hi = glm::max(hi, v.uv);
        }
        EXPECT_GT((hi.x - lo.x) * 64, 3);
        EXPECT_GT((hi.y - lo.y) * 64, 3);
        ++mapped;
    }
    EXPECT_EQ(mapped, 2);
}
