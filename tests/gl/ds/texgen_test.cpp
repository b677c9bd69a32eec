// Texture coordinates that materials make from positions and normals, drawn headless: the
// texture shows across a quad whose list gives none, and follows the view for normals.
#include <gtest/gtest.h>

#include "support/dsdrawtest.h"
#include "support/dsfixture.h"

using namespace tavrik::core;
using namespace tavrik::ds;
using namespace tavrik::gl;

namespace
{

// 8 x 8 texels whose red rises by 4 from column to column, every row alike.
std::vector<std::uint16_t> ramp()
{
    std::vector<std::uint16_t> t(64);
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<std::uint16_t>(0x8000 | 4 * (i % 8));
    return t;
}

// One quad from (0, 0) to (1, 1), its normal towards +Z, textured by the ramp and drawn after
// the stream sets its material's texture matrix (0x0C for normals, 0x0D for positions); its
// material makes its coordinates in `mode`.
std::optional<scene> generated(int mode)
{
    fixturemodel m;
    quad q{.x0 = 0, .y0 = 0, .normal = true};
    q.s1 = q.t1 = 0; // the list's own coordinates are all (0, 0)
    m.lists = {quadlist(q)};
    m.stream = {0x06, 0, 0, 0, 0x04, 0, std::uint8_t(mode == 2 ? 0x0C : 0x0D), 0, 0, 0x05, 0, 1};
    bytes file = fixturefile({m}, ramp());
    setmaterialword(file, 0, 0, 0x14, static_cast<std::uint32_t>(mode) << 30);
    return loadfixture(file);
}

rgba columnpx(int column)
{
    return {widen(4u * unsigned(column), widening::replicate), 0, 0, 255};
}

void level(dsview& v)
{
    v.camera.pitch = 0;
}

} // namespace

// From positions the coordinates are the model-space x and y: each column of the ramp shows
// where the quad reaches it, not the one texel at (0, 0) that the list gives.
TEST(drawview, texturecoordinatesfrompositions)
{
    std::optional<scene> s = generated(3);
    ASSERT_TRUE(s);
    const frame f = drawscene(std::move(*s), level);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(looks(f.at({(k + 0.5f) / 8, 0.5f, 0}), columnpx(k), 0));
    }
}

// From normals a flat quad shows one texel, the one its view-space normal points at: the middle
// column from the front, the last one with the camera turned 60 degrees to the right and the
// first one turned as far left, drawn one after the other in one view.
TEST(drawview, texturecoordinatesfromnormalsfollowtheview)
{
    std::optional<scene> s = generated(2);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->models[0].normaluvs);
    auto turned = [](float yaw) {
        return [=](dsview& v) {
            level(v);
            v.camera.yaw = yaw;
        };
    };
    const std::vector<frame> f = drawframes(*s, {}, {turned(0), turned(60), turned(-60)});
    ASSERT_EQ(f.size(), 3u);
    const int expect[] = {4, 7, 0};
    for (std::size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(looks(f[i].at({0.5f, 0.5f, 0}), columnpx(expect[i]), 0));
    }
}
