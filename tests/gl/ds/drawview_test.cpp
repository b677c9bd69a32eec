// drawview in a headless context: textures and their wrap modes, translucency, faces,
// wireframe, lighting, billboards and the framing, read back from the pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "support/dsdrawtest.h"
#include "support/dsfixture.h"
#include "support/glfeedback.h"

using namespace tavrik::core;
using namespace tavrik::ds;
using namespace tavrik::gl;

namespace
{

// the texels, as the DS widens 5 bits (31 to 255), and the vertex colour white
constexpr rgba redpx{255, 0, 0, 255}, bluepx{0, 0, 255, 255}, whitepx{255, 255, 255, 255};

// One model of one polygon per quad; every material front-faced, opaque, unlit.
std::optional<scene> quads(const std::vector<quad>& qs,
                           const std::vector<std::uint16_t>& texels = {}, bool billboard = false)
{
    fixturemodel m;
    for (const quad& q : qs)
        m.lists.push_back(quadlist(q));
    m.billboard = billboard;
    return loadfixture(fixturefile({m}, texels));
}

void level(dsview& v)
{
    v.camera.pitch = 0; // straight from the front
}

std::uint8_t mix(float a, int top, int under)
{
    return static_cast<std::uint8_t>(std::lround(a * top + (1 - a) * under));
}

} // namespace

TEST(drawview, wrapmodesandtexturematrix)
{
    struct wrapcase {
        const char* name;
        std::function<void(scenematerial&, drawsettings&)> set;
        rgba want[4]; // at u = 0.25, 0.75, 1.25, 1.75
    };
    const wrapcase cases[] = {
        {"clamp", [](scenematerial&, drawsettings&) {}, {redpx, bluepx, bluepx, bluepx}},
        {"repeat",
         [](scenematerial& m, drawsettings&) { m.repeats = true; },
         {redpx, bluepx, redpx, bluepx}},
        {"mirrored repeat",
         [](scenematerial& m, drawsettings&) { m.repeats = m.flips = true; },
         {redpx, bluepx, bluepx, redpx}},
        {"flip without repeat",
         [](scenematerial& m, drawsettings&) { m.flips = true; },
         {redpx, bluepx, bluepx, bluepx}},
        {"flip in t only",
         [](scenematerial& m, drawsettings&) { m.repeats = m.flipt = m.repeatt = true; },
         {redpx, bluepx, redpx, bluepx}},
        {"matrix translation",
         [](scenematerial& m, drawsettings&) {
             m.repeats = m.texmatrix = true;
             m.textranslation = {0.5f, 0};
         },
         {bluepx, redpx, bluepx, redpx}},
        {"matrix scale",
         [](scenematerial& m, drawsettings&) {
             m.repeats = m.texmatrix = true;
             m.texscale = {0.5f, 1};
         },
         {redpx, redpx, bluepx, bluepx}},
        {"matrix set but unused",
         [](scenematerial& m, drawsettings&) {
             m.textranslation = {0.5f, 0};
         },
         {redpx, bluepx, bluepx, bluepx}},
        {"texturing off",
         [](scenematerial&, drawsettings& s) { s.texturing = false; },
         {whitepx, whitepx, whitepx, whitepx}},
        {"filtered, between texels",
         [](scenematerial& m, drawsettings& s) {
             m.repeats = true;
             s.filtering = true;
         },
         {redpx, bluepx, redpx, bluepx}},
    };
    for (const wrapcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<scene> s = quads({quad{.s1 = 16}}, halves(red, blue));
        ASSERT_TRUE(s);
        ASSERT_EQ(s->textures.size(), 1u);
        frame f = drawscene(std::move(*s), [&](dsview& v) {
            level(v);
            c.set(v.s.models[0].materials[0], v.settings);
        });
        EXPECT_EQ(f.error, GL_NO_ERROR);
        const float xs[] = {-0.75f, -0.25f, 0.25f, 0.75f};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(looks(f.at({xs[i], 0, 0}), c.want[i])) << "at u = " << 0.25 + 0.5 * i;
    }
}

TEST(drawview, texelalpha)
{
    // the left half of the texture has no alpha: cut out, never blended
    std::optional<scene> s = quads({quad{}}, halves(clearred, blue));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->textures[0].alpha, alphakind::cutout);
    frame f = drawscene(*s, level);
    EXPECT_TRUE(looks(f.at({-0.5f, 0, 0}), background));
    EXPECT_TRUE(looks(f.at({0.5f, 0, 0}), bluepx));

    // translucent texels blend with what lies behind them
    for (rgba& t : s->textures[0].img.texels)
        t.a = 128;
    s->textures[0].alpha = alphakind::translucent;
    f = drawscene(std::move(*s), level);
    EXPECT_TRUE(looks(f.at({0.5f, 0, 0}), rgba{mix(128 / 255.0f, 0, 51), mix(128 / 255.0f, 0, 51),
                                               mix(128 / 255.0f, 255, 51), 255}));
}

// 5-bit colours widened as the DS widens them: a white texel under a white vertex colour is
// 255, and vertex colour 3 is 24, not 25 (3 / 31 of 255).
TEST(drawview, coloursasthedswidensthem)
{
    std::optional<scene> white = quads({quad{}}, halves(0xFFFF, 0xFFFF));
    ASSERT_TRUE(white);
    EXPECT_TRUE(looks(drawscene(std::move(*white), level).at({0, 0, 0}), whitepx, 0));
    std::optional<scene> plain = quads({quad{.r = 3, .g = 16, .b = 31}});
    ASSERT_TRUE(plain);
    EXPECT_TRUE(looks(drawscene(std::move(*plain), level).at({0, 0, 0}), {24, 132, 255, 255}, 0));
}

TEST(drawview, translucentpolygonsafteropaqueonesbacktofront)
{
    // drawn in this order: translucent blue in front, translucent green behind, opaque red
    std::optional<scene> s =
        quads({quad{.x0 = -1.5f, .y0 = 0, .x1 = 1.5f, .z = 0.5f, .r = 0, .g = 0},
               quad{.x0 = -1.5f, .x1 = 1.5f, .z = -0.5f, .r = 0, .b = 0}, quad{.g = 0, .b = 0}});
    ASSERT_TRUE(s);
    s->models[0].materials[0].alpha = 16;
    s->models[0].materials[1].alpha = 16;
    frame f = drawscene(std::move(*s), level);
    const float a = 132 / 255.0f; // alpha 16 as the DS widens it
    // blue over red
    EXPECT_TRUE(looks(f.at({0, 0.5f, 0.5f}), rgba{mix(a, 0, 255), 0, mix(a, 255, 0), 255}));
    // red hides the green behind it, though green was drawn before it
    EXPECT_TRUE(looks(f.at({0, -0.5f, 0}), rgba{255, 0, 0, 255}));
    // green over the background
    const rgba g{mix(a, 0, 51), mix(a, 255, 51), mix(a, 0, 51), 255};
    EXPECT_TRUE(looks(f.at({1.25f, -0.5f, -0.5f}), g));
    // blue over green over the background: the farther one first
    EXPECT_TRUE(looks(f.at({1.1f, 0.5f, 0.5f}),
                      rgba{mix(a, 0, g.r), mix(a, 0, g.g), mix(a, 255, g.b), 255}));
}

TEST(drawview, facesandculling)
{
    struct facecase {
        const char* name;
        bool clockwise, front, back, culling;
        bool drawn;
    };
    const facecase cases[] = {
        {"front face, front drawn", false, true, false, true, true},
        {"back face, front drawn", true, true, false, true, false},
        {"back face, both drawn", true, true, true, true, true},
        {"back face, back drawn", true, false, true, true, true},
        {"front face, back drawn", false, false, true, true, false},
        {"no faces drawn", false, false, false, true, false},
        {"back face, culling off", true, true, false, false, true},
        {"no faces drawn, culling off", false, false, false, false, true},
    };
    for (const facecase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<scene> s = quads({quad{.clockwise = c.clockwise}});
        ASSERT_TRUE(s);
        scenematerial& m = s->models[0].materials[0];
        m.front = c.front;
        m.back = c.back;
        frame f = drawscene(std::move(*s), [&](dsview& v) { v.settings.culling = c.culling; });
        EXPECT_EQ(near(f.at({0, 0, 0}), whitepx), c.drawn);
        EXPECT_EQ(near(f.at({0, 0, 0}), background), !c.drawn);
    }
}

TEST(drawview, alphazeroandwireframeaslines)
{
    std::optional<scene> s = quads({quad{}}, halves(red, red));
    ASSERT_TRUE(s);
    const std::size_t filled = drawn(drawscene(*s, level).pic);
    for (bool alphazero : {true, false}) {
        SCOPED_TRACE(alphazero ? "alpha 0" : "wireframe");
        frame f = drawscene(*s, [&](dsview& v) {
            level(v);
            if (alphazero)
                v.s.models[0].materials[0].alpha = 0;
            else
                v.settings.wireframe = true;
        });
        EXPECT_TRUE(looks(f.at({0.5f, -0.25f, 0}), background));
        EXPECT_GT(drawn(f.pic), 0u);
        EXPECT_LT(drawn(f.pic), filled / 10);
        // the lines are opaque; textured with alpha 0, untextured in wireframe
        bool textured = false, white = false;
        for (const rgba& p : f.pic.pixels) {
            textured = textured || near(p, redpx);
            white = white || near(p, whitepx);
        }
        EXPECT_EQ(textured, alphazero);
        EXPECT_EQ(white, !alphazero);
    }
}

TEST(drawview, lighting)
{
    // the default view looks 30 degrees down at a quad facing +Z: N · V = cos 30
    const float d = std::cos(3.14159265f / 6);
    struct lightcase {
        const char* name;
        bool normal, lights, lighting;
        glm::vec3 ambient, diffuse, specular, emission;
        float yaw;
        glm::vec3 want;
    };
    const glm::vec3 magenta(1, 0, 1);
    const glm::vec3 a(0.1f, 0.2f, 0.05f), df(0.5f, 0.25f, 0.4f), sp(0.2f, 0.1f, 0.3f),
        em(0.05f, 0.1f, 0.0f);
    const lightcase cases[] = {
        {"lit", true, true, true, a, df, sp, em, 0, em + a + df * d + sp * d * d},
        {"lit, saturated", true, true, true, glm::vec3(0.5f), glm::vec3(1), sp, em, 0,
         glm::vec3(1)},
        {"lit from behind", true, true, true, a, df, sp, em, 180, em + a},
        {"lighting off", true, true, false, a, df, sp, em, 0, magenta},
        {"material unlit", true, false, true, a, df, sp, em, 0, magenta},
        {"no normal", false, true, true, a, df, sp, em, 0, magenta},
    };
    for (const lightcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<scene> s = quads({quad{.g = 0, .normal = c.normal}});
        ASSERT_TRUE(s);
        scenematerial& m = s->models[0].materials[0];
        m.lights = c.lights ? 1 : 0;
        m.back = true;
        m.ambient = c.ambient;
        m.diffuse = c.diffuse;
        m.specular = c.specular;
        m.emission = c.emission;
        frame f = drawscene(std::move(*s), [&](dsview& v) {
            v.settings.lighting = c.lighting;
            v.camera.yaw = c.yaw;
        });
        const glm::vec3 w = glm::min(c.want, glm::vec3(1)) * 255.0f;
        const rgba want{static_cast<std::uint8_t>(std::lround(w.r)),
                        static_cast<std::uint8_t>(std::lround(w.g)),
                        static_cast<std::uint8_t>(std::lround(w.b)), 255};
        const rgba got = f.at({0, 0, 0});
        EXPECT_TRUE(looks(got, want)) << int(got.r) << " " << int(got.g) << " " << int(got.b);
    }
}

TEST(drawview, colouringoffdrawswhite)
{
    std::optional<scene> s = quads({quad{.r = 31, .g = 0, .b = 0}}, halves(blue, blue));
    ASSERT_TRUE(s);
    EXPECT_TRUE(looks(drawscene(*s).at({0, 0, 0}), rgba{0, 0, 0, 255}));
    frame f = drawscene(std::move(*s), [](dsview& v) { v.settings.colouring = false; });
    EXPECT_TRUE(looks(f.at({0, 0, 0}), bluepx));
}

TEST(drawview, billboardsfacethecamera)
{
    for (bool billboard : {true, false}) {
        SCOPED_TRACE(billboard ? "billboard" : "plain node");
        std::optional<scene> s = quads({quad{}}, {}, billboard);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->models[0].billboards, billboard);
        const std::size_t front = drawn(drawscene(*s, level).pic);
        EXPECT_GT(front, static_cast<std::size_t>(glsize * glsize / 10));
        for (float yaw : {80.0f, -135.0f}) {
            SCOPED_TRACE(yaw);
            frame f = drawscene(*s, [&](dsview& v) {
                level(v);
                v.camera.yaw = yaw;
                v.camera.pitch = 20;
            });
            if (billboard) {
                EXPECT_GT(drawn(f.pic), front * 3 / 4);
                EXPECT_TRUE(looks(f.at({0, 0, 0}), whitepx));
            } else {
                EXPECT_LT(drawn(f.pic), front / 2); // edge-on, or its back culled
            }
        }
    }
}

namespace
{

// A model of one quad of half size `h` about `c`, built directly.
scene quadat(glm::vec3 c, float h)
{
    scene s;
    scenemodel& m = s.models.emplace_back();
    scenepolygon& p = m.polygons.emplace_back();
    for (glm::vec2 k : {glm::vec2(-1, -1), {1, -1}, {1, 1}, {-1, 1}}) {
        scenevertex v;
        v.position = c + glm::vec3(k * h, 0);
        p.vertices.push_back(v);
    }
    p.indices = {0, 1, 2, 0, 2, 3};
    m.box = extents{c - glm::vec3(h, h, 0), c + glm::vec3(h, h, 0)};
    return s;
}

} // namespace

TEST(drawview, framesanysizeandnothing)
{
    struct framecase {
        const char* name;
        glm::vec3 centre;
        float half;
    };
    const framecase cases[] = {
        {"tiny", glm::vec3(0), 1e-4f},
        {"unit, far off", glm::vec3(1e4f, -2e4f, 5e3f), 1},
        {"huge", glm::vec3(0, 1e15f, 0), 1e15f},
    };
    for (const framecase& c : cases) {
        SCOPED_TRACE(c.name);
        frame f = drawscene(quadat(c.centre, c.half));
        EXPECT_EQ(f.error, GL_NO_ERROR);
        EXPECT_TRUE(borderclear(f.pic));
        EXPECT_GT(drawn(f.pic), f.pic.pixels.size() / 5);
        EXPECT_TRUE(looks(f.at(c.centre), whitepx));
    }

    scene empty;
    empty.models.emplace_back();
    frame f = drawscene(std::move(empty));
    EXPECT_EQ(f.error, GL_NO_ERROR);
    EXPECT_EQ(drawn(f.pic), 0u);

    scene point = quadat(glm::vec3(3, 4, 5), 0);
    f = drawscene(std::move(point));
    EXPECT_EQ(f.error, GL_NO_ERROR);
    EXPECT_EQ(drawn(f.pic), 0u);

    f = drawscene(scene{});
    EXPECT_EQ(f.error, GL_NO_ERROR);
    EXPECT_EQ(drawn(f.pic), 0u);
}

TEST(drawview, indicespastthevertices)
{
    scene s = quadat(glm::vec3(0), 1);
    s.models[0].polygons[0].indices.push_back(4);
    s.models[0].polygons[0].indices.insert(s.models[0].polygons[0].indices.end(), {0, 1});
    frame f = drawscene(std::move(s));
    EXPECT_EQ(f.error, GL_NO_ERROR);
    EXPECT_EQ(drawn(f.pic), 0u); // the polygon is left out, not drawn from beyond its vertices
}
