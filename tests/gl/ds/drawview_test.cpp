// drawview in a headless context: textures and their wrap modes, translucency, faces,
// wireframe, lighting, billboards and the framing, read back from the pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "core/numbers.h"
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
    s->models[0].materials[1].polygonid = 1; // else the one in front would not blend over it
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

// Two translucent quads and an opaque one behind, drawn in that order: where the translucent
// ones overlap, the nearer blends over the farther only when their polygon ids differ; the
// farther blends over the opaque quad, which has its id.
TEST(drawview, translucentpolygonids)
{
    struct idcase {
        const char* name;
        int near, far; // polygon ids
        bool twice;    // the overlap blends both quads
    };
    const idcase cases[] = {
        {"one id", 8, 8, false},
        {"two ids", 8, 9, true},
        {"id 0", 0, 0, false},
        {"ids 63 and 0", 63, 0, true},
    };
    const float a = unitof(16); // alpha 16 as the DS widens it
    for (const idcase& c : cases) {
        SCOPED_TRACE(c.name);
        fixturemodel m;
        m.lists = {quadlist(quad{.x0 = -1.5f, .y0 = -0.5f, .x1 = 0.5f, .z = 0.5f, .r = 0, .g = 0}),
                   quadlist(quad{.x0 = -0.5f, .y0 = -1, .x1 = 1.5f, .y1 = 0.5f, .r = 0, .b = 0}),
                   quadlist(quad{
                       .x0 = 0.8f, .y0 = -1, .x1 = 1.5f, .y1 = -0.3f, .z = -0.5f, .g = 0, .b = 0})};
        bytes file = fixturefile({m});
        auto attributes = [](int alpha, int id) {
            return 0x80u | static_cast<std::uint32_t>(alpha) << 16 |
                   static_cast<std::uint32_t>(id) << 24;
        };
        setmaterialword(file, 0, 0, 0x0C, attributes(16, c.near));
        setmaterialword(file, 0, 1, 0x0C, attributes(16, c.far));
        setmaterialword(file, 0, 2, 0x0C, attributes(31, c.far));
        std::optional<scene> s = loadfixture(file);
        ASSERT_TRUE(s);
        frame f = drawscene(std::move(*s), level);
        EXPECT_EQ(f.error, GL_NO_ERROR);
        const rgba green{mix(a, 0, 51), mix(a, 255, 51), mix(a, 0, 51), 255};
        EXPECT_TRUE(looks(f.at({1, 0, 0}), green));
        EXPECT_TRUE(
            looks(f.at({1.2f, -0.7f, -0.5f}), rgba{mix(a, 0, 255), mix(a, 255, 0), 0, 255}));
        EXPECT_TRUE(looks(f.at({0, 0, 0}), c.twice ? rgba{mix(a, 0, green.r), mix(a, 0, green.g),
                                                          mix(a, 255, green.b), 255}
                                                   : green));
    }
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

namespace
{

// How many of 11 points along the diagonal (-0.6, -0.6) to (0.6, 0.6) of the z = 0 plane have
// a drawn pixel within a pixel or so of them.
int ondiagonal(const frame& f)
{
    int hits = 0;
    for (int k = 0; k <= 10; ++k) {
        const float t = -0.6f + 0.12f * static_cast<float>(k);
        bool hit = false;
        for (float dx : {-0.01f, 0.0f, 0.01f})
            for (float dy : {-0.01f, 0.0f, 0.01f})
                hit = hit || !near(f.at({t + dx, t + dy, 0}), background);
        hits += hit;
    }
    return hits;
}

} // namespace

// A material at alpha 0 draws nothing, as the games draw it; with the hardware's rule its
// polygons' edges, opaque, textured, a quad's four without the diagonal. The wireframe switch
// draws every triangle's edges, diagonals too, untextured.
TEST(drawview, alphazero)
{
    fixturemodel m;
    m.lists.push_back(quadlist(quad{}));
    const bytes opaque = fixturefile({m}, halves(red, red));
    bytes clear = opaque;
    setmaterialword(clear, 0, 0, 0x0C, 0x80); // front faces, alpha 0
    const std::optional<scene> shown = loadfixture(opaque), hidden = loadfixture(clear);
    ASSERT_TRUE(shown && hidden);
    ASSERT_EQ(hidden->models[0].materials[0].alpha, 0);
    const std::size_t filled = drawn(drawscene(*shown, level).pic);

    EXPECT_EQ(drawn(drawscene(*hidden, level).pic), 0u);
    struct linecase {
        const char* name;
        bool alphazero; // else the wireframe switch on the opaque quad
        bool textured, diagonal;
    };
    const linecase cases[] = {{"alpha 0 as edges", true, true, false},
                              {"wireframe", false, false, true}};
    for (const linecase& c : cases) {
        SCOPED_TRACE(c.name);
        frame f = drawscene(c.alphazero ? *hidden : *shown, [&](dsview& v) {
            level(v);
            if (c.alphazero)
                setalphazero(v, alphazero::wire);
            else
                v.settings.wireframe = true;
        });
        EXPECT_EQ(f.error, GL_NO_ERROR);
        EXPECT_TRUE(looks(f.at({0.5f, -0.25f, 0}), background));
        EXPECT_GT(drawn(f.pic), 0u);
        EXPECT_LT(drawn(f.pic), filled / 10);
        EXPECT_EQ(ondiagonal(f) > 5, c.diagonal);
        // the lines are opaque: the texel's red, or the vertex colour's white
        bool textured = false, white = false;
        for (const rgba& p : f.pic.pixels) {
            textured = textured || near(p, redpx);
            white = white || near(p, whitepx);
        }
        EXPECT_EQ(textured, c.textured);
        EXPECT_EQ(white, !c.textured);
    }
}

namespace
{

std::uint32_t colourword(glm::ivec3 c)
{
    return static_cast<std::uint32_t>(c.r | c.g << 5 | c.b << 10);
}

// One magenta quad facing +Z, both faces drawn, with its material's colours and light bits set
// in place.
bytes litquad(glm::ivec3 diffuse, glm::ivec3 ambient, glm::ivec3 specular, glm::ivec3 emission,
              unsigned lights, bool normal = true)
{
    fixturemodel m;
    m.lists.push_back(quadlist(quad{.g = 0, .normal = normal}));
    bytes file = fixturefile({m});
    setmaterialword(file, 0, 0, 0x04, colourword(diffuse) | colourword(ambient) << 16);
    setmaterialword(file, 0, 0, 0x08, colourword(specular) | colourword(emission) << 16);
    setmaterialword(file, 0, 0, 0x0C, frontopaque | 0x40 | lights);
    return file;
}

rgba pixelof(glm::vec3 c)
{
    const glm::vec3 w = glm::clamp(c, glm::vec3(0), glm::vec3(1)) * 255.0f;
    return {static_cast<std::uint8_t>(std::lround(w.r)),
            static_cast<std::uint8_t>(std::lround(w.g)),
            static_cast<std::uint8_t>(std::lround(w.b)), 255};
}

} // namespace

// The DS's sum over the lights that a material uses, with the quad's normal towards the camera
// (N = +Z in view space): a light straight into the picture gives diffuse 1 and specular 1, one
// across it diffuse 0 and specular (1/2)^2 (the half vector is not made unit length), one from
// (0, -0.6, -0.8) diffuse 0.8 and specular 0.9^2, one from behind nothing but its ambient.
TEST(drawview, lightsum)
{
    const glm::ivec3 a(3, 6, 2), df(15, 8, 12), sp(6, 3, 9), em(2, 3, 0);
    // as the DS widens the 5-bit values
    const glm::vec3 A = colour15(colourword(a)), D = colour15(colourword(df)),
                    S = colour15(colourword(sp)), E = colour15(colourword(em));
    const glm::vec3 into(0, 0, -1), across(1, 0, 0), slant(0, -0.6f, -0.8f), behind(0, 0, 1);
    struct lightcase {
        const char* name;
        unsigned lights; // the material's light bits
        std::vector<std::pair<int, light>> set;
        float yaw;
        glm::vec3 want;
    };
    const glm::vec3 white(1), half(unitof(16));
    const lightcase cases[] = {
        {"one light into the picture", 1, {{0, {into, glm::ivec3(31)}}}, 0, E + A + D + S},
        {"two lights, each with its own colour and direction",
         0b1001,
         {{0, {into, glm::ivec3(16)}}, {3, {slant, glm::ivec3(31, 0, 31)}}},
         0,
         E + half * (A + D + S) + glm::vec3(1, 0, 1) * (A + 0.8f * D + 0.81f * S)},
        {"a light across the surface",
         0b0100,
         {{2, {across, glm::ivec3(31)}}},
         0,
         E + A + 0.25f * S},
        {"a light from behind", 0b0010, {{1, {behind, glm::ivec3(31)}}}, 0, E + A},
        {"lights the material does not use",
         0b0010,
         {{0, {into, glm::ivec3(31)}}, {1, {behind, glm::ivec3(0)}}},
         0,
         E},
        {"clamped in each channel on its own",
         0b0011,
         {{0, {into, glm::ivec3(31)}}, {1, {into, glm::ivec3(31, 0, 0)}}},
         0,
         glm::min(E + (A + D + S) * glm::vec3(2, 1, 1), white)},
        {"the back turned to the camera", 1, {{0, {into, glm::ivec3(31)}}}, 180, E + A},
    };
    for (const lightcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<scene> s = loadfixture(litquad(df, a, sp, em, c.lights));
        ASSERT_TRUE(s);
        frame f = drawscene(std::move(*s), [&](dsview& v) {
            level(v);
            v.camera.yaw = c.yaw;
            for (auto& [i, l] : c.set)
                v.settings.lights[static_cast<std::size_t>(i)] = l;
        });
        EXPECT_TRUE(looks(f.at({0, 0, 0}), pixelof(c.want)));
    }
}

// Without lights given, every light shines from the camera at 20/31: a lit material's colour
// keeps its hue, and is the vertex colour where the lighting is off, the material unlit or the
// list gives no normal.
TEST(drawview, defaultlightsandunlit)
{
    // the default view looks 30 degrees down at the quad: N · -L = cos 30, and so is -H · N
    const float d = std::cos(3.14159265f / 6);
    const glm::ivec3 a(25, 25, 25), df(18, 10, 9); // a field prop's brown-red
    const glm::vec3 A = colour15(colourword(a)), D = colour15(colourword(df));
    const glm::vec3 magenta(1, 0, 1);
    struct unlitcase {
        const char* name;
        bool normal, lights, lighting;
        glm::vec3 want;
    };
    const unlitcase cases[] = {
        {"default lights", true, true, true, unitof(20) * (A + D * d)},
        {"lighting off", true, true, false, magenta},
        {"material unlit", true, false, true, magenta},
        {"no normal", false, true, true, magenta},
    };
    for (const unlitcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<scene> s = loadfixture(
            litquad(df, a, glm::ivec3(0), glm::ivec3(0), c.lights ? 0b0100 : 0, c.normal));
        ASSERT_TRUE(s);
        frame f = drawscene(std::move(*s), [&](dsview& v) { v.settings.lighting = c.lighting; });
        const rgba got = f.at({0, 0, 0});
        EXPECT_TRUE(looks(got, pixelof(c.want)));
        if (c.lights && c.lighting && c.normal) {
            EXPECT_GT(got.r, got.g + 20); // not washed out
        }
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
