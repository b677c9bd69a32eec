// Hiding parts in the DS view, headless: a hidden node's or material's polygons leave the
// picture and nothing else changes, the camera frames what is shown, at rest or over every
// frame of what plays, and a node's polygons are outlined over the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "ds/anim/readanim.h"
#include "gl/ds/play.h"
#include "support/dsdrawtest.h"
#include "support/dsfixture.h"

using namespace tavrik::core;
using namespace tavrik::ds;
using namespace tavrik::gl;

namespace
{

constexpr rgba redpx{255, 0, 0, 255}, bluepx{0, 0, 255, 255}, greenpx{0, 255, 0, 255};
constexpr rgba outlinepx{255, 204, 0, 255};

// Three quads side by side: red drawn by node 0, blue moved by node 1, green moved by node 1
// under node 2's visibility command; each with a material of its own.
std::optional<scene> threeparts()
{
    fixturemodel m;
    m.nodes = 3;
    m.lists = {quadlist(quad{.x0 = -3, .x1 = -1.2f, .g = 0, .b = 0}),
               quadlist(quad{.r = 0, .g = 0}), quadlist(quad{.x0 = 1.2f, .x1 = 3, .r = 0, .b = 0})};
    m.stream = {0x06, 0, 0, 0,    0x04, 0,    0x05, 0,     // node 0 draws poly0
                0x06, 1, 0, 0,    0x04, 1,    0x05, 1,     // node 1 draws poly1
                0x02, 2, 1, 0x04, 2,    0x05, 2,    0x01}; // node 2's command rules poly2
    return loadfixture(fixturefile({m}));
}

// The quad of `c`: 0 red, 1 blue, 2 green, -1 neither.
int quadof(rgba c)
{
    return near(c, redpx, 0) ? 0 : near(c, bluepx, 0) ? 1 : near(c, greenpx, 0) ? 2 : -1;
}

std::size_t countof(const picture& p, rgba c)
{
    std::size_t n = 0;
    for (const rgba& x : p.pixels)
        n += near(x, c, 0);
    return n;
}

animfile readslides(const bytes& file)
{
    tavrik::core::result<animfile> f = readanimfile(file);
    EXPECT_TRUE(f) << f.error().text;
    return f ? *f : animfile{};
}

} // namespace

TEST(hiding, partsleavethepictureandnothingelsechanges)
{
    struct hidecase {
        const char* name;
        std::function<void(dsview&)> hide;
        std::vector<int> gone; // the quads that leave the picture
    };
    const hidecase cases[] = {
        {"nothing", [](dsview&) {}, {}},
        {"node 0", [](dsview& v) { hidenode(v, 0, true); }, {0}},
        {"node 1: what its matrix moves", [](dsview& v) { hidenode(v, 1, true); }, {1, 2}},
        {"node 2: what its visibility command rules", [](dsview& v) { hidenode(v, 2, true); }, {2}},
        {"material 1", [](dsview& v) { hidematerial(v, 1, true); }, {1}},
        {"by name, a node and a material",
         [](dsview& v) {
             v.hide = {"node2", "mat0", "none"};
             showmodel(v, 0);
         },
         {0, 2}},
        {"hidden and shown again",
         [](dsview& v) {
             hidenode(v, 1, true);
             hidenode(v, 1, false);
         },
         {}},
        {"out of range",
         [](dsview& v) {
             hidenode(v, 3, true);
             hidematerial(v, -1, true);
         },
         {}},
    };
    const frame all = drawscene(*threeparts());
    for (int q : {0, 1, 2})
        ASSERT_GT(countof(all.pic, q == 0 ? redpx : q == 1 ? bluepx : greenpx), 100u);
    for (const hidecase& c : cases) {
        SCOPED_TRACE(c.name);
        // from the camera of the whole model, so that only what is hidden changes
        const frame f = drawscene(*threeparts(), [&](dsview& v) {
            const dscamera camera = v.camera;
            c.hide(v);
            v.camera = camera;
        });
        ASSERT_EQ(f.pic.pixels.size(), all.pic.pixels.size());
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < f.pic.pixels.size(); ++i) {
            const int q = quadof(all.pic.pixels[i]);
            const bool gone = std::find(c.gone.begin(), c.gone.end(), q) != c.gone.end();
            wrong += !near(f.pic.pixels[i], gone ? background : all.pic.pixels[i], 0);
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(hiding, cameraframeswhatisshown)
{
    // a small quad at the origin and one far away drawn by node 1
    fixturemodel m;
    m.nodes = 2;
    m.lists = {quadlist(quad{.x0 = -0.5f, .y0 = -0.5f, .x1 = 0.5f, .y1 = 0.5f}),
               quadlist(quad{.x0 = 7, .x1 = 7.5f, .r = 0, .g = 0})};
    m.stream = {0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x06, 1, 0, 0, 0x04, 1, 0x05, 1, 0x01};
    const std::optional<scene> s = loadfixture(fixturefile({m}));
    ASSERT_TRUE(s);
    const frame whole = drawscene(*s);
    const std::size_t small = countof(whole.pic, rgba{255, 255, 255, 255});
    ASSERT_GT(small, 0u);
    struct fitcase {
        const char* name;
        std::function<void(dsview&)> hide;
    };
    const fitcase cases[] = {{"hidden at run time, turned before",
                              [](dsview& v) {
                                  v.camera.yaw = 20;
                                  hidenode(v, 1, true);
                                  EXPECT_EQ(v.camera.yaw, 20);
                                  v.camera.yaw = 0;
                              }},
                             {"hidden by material", [](dsview& v) { hidematerial(v, 1, true); }},
                             {"hidden by name", [](dsview& v) {
                                  v.hide = {"node1"};
                                  showmodel(v, 0);
                              }}};
    for (const fitcase& c : cases) {
        SCOPED_TRACE(c.name);
        const frame f = drawscene(*s, c.hide);
        EXPECT_GT(countof(f.pic, rgba{255, 255, 255, 255}), 10 * small);
        EXPECT_EQ(countof(f.pic, bluepx), 0u);
        EXPECT_TRUE(borderclear(f.pic));
    }
    // with everything hidden nothing is drawn, and the camera is still finite
    const frame none = drawscene(*s, [](dsview& v) {
        hidematerial(v, 0, true);
        hidematerial(v, 1, true);
    });
    EXPECT_EQ(drawn(none.pic), 0u);
    EXPECT_TRUE(std::isfinite(cameradistance(none.camera)));
}

TEST(hiding, fitallkeepsamovingpartinthepicture)
{
    fixturemodel m;
    m.lists = {quadlist(quad{})};
    const std::optional<scene> s = loadfixture(fixturefile({m}));
    ASSERT_TRUE(s);
    // node 0 slides 0.6 a frame to the right and 0.3 up
    const std::vector<animfile> files = {readslides(slidefile({slide{"m", 12, 0.6f, 0.3f}}))};
    for (fit framing : {fit::rest, fit::all}) {
        SCOPED_TRACE(framing == fit::all ? "all" : "rest");
        std::vector<std::function<void(dsview&)>> steps;
        for (int f = 0; f < 12; ++f)
            steps.push_back([=](dsview& v) {
                if (f == 0) {
                    v.framing = framing;
                    showmodel(v, 0);
                }
                v.frame = f;
            });
        const std::vector<frame> frames = drawframes(*s, files, steps);
        ASSERT_EQ(frames.size(), 12u);
        bool inside = true;
        for (const frame& f : frames)
            inside = inside && drawn(f.pic) > 0 && borderclear(f.pic);
        EXPECT_EQ(inside, framing == fit::all);
    }
}

TEST(hiding, outlinedrawsoverthemodelandleavesnothingbehind)
{
    // node 1's blue quad lies behind node 0's red one
    fixturemodel m;
    m.nodes = 2;
    m.lists = {quadlist(quad{.z = 0.5f, .g = 0, .b = 0}), quadlist(quad{.r = 0, .g = 0})};
    m.stream = {0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x06, 1, 0, 0, 0x04, 1, 0x05, 1, 0x01};
    const std::optional<scene> s = loadfixture(fixturefile({m}));
    ASSERT_TRUE(s);
    const std::vector<frame> frames =
        drawframes(*s, {},
                   {[](dsview& v) { v.camera.pitch = 0; }, [](dsview& v) { v.outlined = 1; },
                    [](dsview& v) { hidenode(v, 1, true); },
                    [](dsview& v) {
                        hidenode(v, 1, false);
                        v.outlined = -1;
                    }});
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(countof(frames[0].pic, outlinepx), 0u);
    EXPECT_EQ(countof(frames[0].pic, bluepx), 0u) << "the blue quad is hidden behind the red";
    // the edges of the hidden-behind quad show over the red one
    EXPECT_GT(countof(frames[1].pic, outlinepx), 100u);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < frames[1].pic.pixels.size(); ++i)
        changed += !near(frames[1].pic.pixels[i], frames[0].pic.pixels[i], 0) &&
                   !near(frames[1].pic.pixels[i], outlinepx, 0);
    EXPECT_EQ(changed, 0u) << "pixels changed by the outline that are not the outline's colour";
    // a hidden node's polygons are not outlined
    EXPECT_EQ(countof(frames[2].pic, outlinepx), 0u);
    // the outline leaves no state behind that changes the next frame
    EXPECT_TRUE(frames[3].pic.pixels == frames[0].pic.pixels);
    for (const frame& f : frames)
        EXPECT_EQ(f.error, GL_NO_ERROR);
}
