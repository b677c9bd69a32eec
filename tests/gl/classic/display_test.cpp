// drawframe and drawmodel through the real OpenGL: the camera, the object pass and its
// slots, textures by material, colouring, polygon mode, the axes, and missing models.
#include <GL/glu.h>

#include <cmath>

#include "classic/matrix.h"
#include "classic/state.h"
#include "gl/classic/display.h"
#include "gl/classic/letters.h"
#include "rendertest.h"

using namespace tavrik::classic;
using namespace tavrik::gl;
using namespace tavrik::core;

namespace
{

// Geometry command numbers. Up to four are packed into one word, and their parameter words follow
// in the same order.
constexpr std::uint32_t begin = 0x40, end = 0x41, v16 = 0x23, colour = 0x20, texcoord = 0x22;

// Fixed point with 12 fractional bits, so 1.0 is 4096 and -1.0 becomes 0xF000. The mask cuts the
// sign extension off; without it a negative x would overwrite the y that trianglelist puts in the
// upper half. Values must lie from -8 to just under 8.
std::uint32_t fixed16(float v)
{
    return std::uint32_t(int(std::lround(v * 4096))) & 0xFFFF;
}

// one triangle in one colour (a 15-bit word), the last vertex at texel (1, 1)
std::vector<std::uint8_t> trianglelist(vec3 a, vec3 b, vec3 c, std::uint32_t colourword = 0x7FFF)
{
    // x goes in the low half and y in the high half, so (-1, -1) gives 0xF000F000.
    const auto xy = [](vec3 v) { return fixed16(v.x) | fixed16(v.y) << 16; };
    // The first command word uses up six parameters: the colour, 0 for separate triangles, and two
    // words for each of a and b. The texture coordinate comes after those two, so it applies to c
    // alone; it counts in sixteenths of a texel, which makes 16 one texel. The end command takes
    // no parameter.
    return wordbytes({pack(colour, begin, v16, v16), colourword, 0, xy(a), fixed16(a.z), xy(b),
                      fixed16(b.z), pack(texcoord, v16, end), 16 | 16 << 16, xy(c), fixed16(c.z)});
}

// a triangle that covers the middle of the picture when drawn in front of the camera
std::vector<std::uint8_t> middle(std::uint32_t colourword = 31)
{
    // The default 31 fills the five red bits and leaves green and blue at 0, which the pixel tests
    // read back as `red`.
    return trianglelist({-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, colourword);
}

// `slot` picks the stored matrix the list is drawn with; a `matid` of -1 means no material.
polyinfo poly(std::vector<std::uint8_t> list, int slot, int matid = -1)
{
    polyinfo p;
    p.data = std::move(list);
    p.slot = slot;
    p.matid = matid;
    return p;
}

// A slot of -1 means none. The translation flag follows from the values, so an all-zero `trans`
// gives an object without a translation.
objinfo object(int storeslot, int restoreslot, std::array<float, 3> trans = {})
{
    objinfo o;
    o.storeslot = storeslot;
    o.restoreslot = restoreslot;
    o.hastrans = trans != std::array<float, 3>{};
    o.trans = trans;
    return o;
}

// The product a * b: applied to a point, b acts first and a last.
matrix times(const matrix& a, const matrix& b)
{
    matrix m;
    matmul(m, a, b);
    return m;
}

// the camera of the viewer state, built by OpenGL itself
matrix camera(const viewerstate& v)
{
    // Push and pop leave the modelview matrix as it was. objectpass needs this, since it calls
    // camera before it checks what the frame left there. The matrix mode does stay on
    // GL_MODELVIEW.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The calls multiply on the right, so a point is turned about y, then about x, and then moved
    // away by the zoom.
    glTranslatef(0, 0, -v.zoom);
    glRotatef(v.rotx, 1, 0, 0);
    glRotatef(v.roty, 0, 1, 0);
    matrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    glPopMatrix();
    return m;
}

// window coordinates of p under `model` and the projection of the last frame
vec3 project(const matrix& model, vec3 p)
{
    // gluProject takes doubles, so the float matrix is widened first.
    double mv[16], pr[16];
    for (int i = 0; i < 16; ++i)
        mv[i] = model[i];
    // Read back from OpenGL, so a frame must have been drawn before this is called.
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    // Fixed to the full square picture; the results don't hold after a test has changed the
    // viewport.
    const GLint viewport[4] = {0, 0, glsize, glsize};
    double x, y, z;
    gluProject(p.x, p.y, p.z, mv, pr, viewport, &x, &y, &z);
    return {float(x), float(y), float(z)};
}

// x and y are in pixels and may be off by a hundredth; z is a depth between 0 and 1 and needs the
// tighter bound.
void expectwindow(const fbvertex& v, vec3 want)
{
    EXPECT_NEAR(v.x, want.x, 1e-2);
    EXPECT_NEAR(v.y, want.y, 1e-2);
    EXPECT_NEAR(v.z, want.z, 1e-4);
}

void expectmatrix(const matrix& got, const matrix& want)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << "element " << i;
}

// Gives each test its own tables `t`, hooked into the viewer state and empty until the test fills
// them. The clear colour of 0.25 comes back as 64 (0.25 * 255 = 63.75), which is the background
// `grey` the pixel checks compare with.
class displaytest : public rendertest
{
  protected:
    tables t;
    void SetUp() override
    {
        rendertest::SetUp();
        glClearColor(0.25f, 0.25f, 0.25f, 1);
        v.loaded = &t;
    }
    // Adds the first model on first use. A test that never calls this draws with no model at all,
    // as axes does when it expects nothing but lines and letters.
    modelinfo& model()
    {
        if (t.models.empty()) t.models.emplace_back();
        return t.models[0];
    }
};

constexpr rgba grey{64, 64, 64, 255}, red{255, 0, 0, 255}, white{255, 255, 255, 255};

} // namespace

// A polygon on a slot that an object stores is drawn with that object's matrix.
TEST_F(displaytest, storedslot)
{
    v.rotx = 30;
    v.roty = -50;
    objinfo o = object(2, -1, {0.5f, 0.25f, -0.5f});
    o.haspivot = 1;
    o.pivot = 8; // x and y swapped
    o.pa = 0;
    o.pb = 1;
    model().objs = {o};
    const vec3 a{0.2f, 0.1f, 0}, b{0.6f, 0.1f, 0.3f}, c{0.2f, 0.7f, -0.1f};
    model().polys = {poly(trianglelist(a, b, c), 2)};
    const auto items = feedback([&] { drawframe(v, bitmapletter); });

    matrix pivot;
    pivotmatrix(pivot, 8, 0, 0, 1);
    // The translation is multiplied in before the pivot, so a vertex is pivoted first and the
    // offset itself is not swapped.
    const matrix want = times(times(camera(v), translation(0.5f, 0.25f, -0.5f)), pivot);
    expectmatrix(v.matrixstack[2], want);
    const auto polys = polygons(items);
    ASSERT_EQ(polys.size(), 1u);
    ASSERT_EQ(polys[0].vertices.size(), 3u);
    expectwindow(polys[0].vertices[0], project(want, a));
    expectwindow(polys[0].vertices[1], project(want, b));
    expectwindow(polys[0].vertices[2], project(want, c));
}

// A model whose only object stores no slot (node 0x06) keeps its polygons on slot 0:
// they are drawn in front of the camera, whatever earlier frames or models left there.
TEST_F(displaytest, neverstoredslot)
{
    v.roty = 20;
    model().objs = {object(-1, -1)};
    model().polys = {poly(middle(), 0)};
    const vec3 a{-1, -1, 0}, b{1, -1, 0}, c{0, 1, 0};
    // The loop tells the cases apart by the first letter of their label. "zero slots" prepares
    // nothing and has to come first, because each later pass finds the slots written by earlier
    // frames.
    for (const char* before : {"zero slots", "a stored model", "garbage"}) {
        SCOPED_TRACE(before);
        if (before[0] == 'a') {
            tables other;
            other.models.emplace_back();
            other.models[0].objs = {object(0, -1, {3, 3, 3})};
            v.loaded = &other;
            drawframe(v, bitmapletter);
            // `other` ends with this branch, so the viewer state must point back to `t` before
            // that.
            v.loaded = &t;
        } else if (before[0] == 'g') {
            // Any slot the frame fails to set again would move the triangle far from where the
            // camera puts it.
            for (matrix& m : v.matrixstack)
                m.fill(7);
        }
        const auto polys = polygons(feedback([&] { drawframe(v, bitmapletter); }));
        ASSERT_EQ(polys.size(), 1u);
        ASSERT_EQ(polys[0].vertices.size(), 3u);
        expectwindow(polys[0].vertices[0], project(camera(v), a));
        expectwindow(polys[0].vertices[1], project(camera(v), b));
        expectwindow(polys[0].vertices[2], project(camera(v), c));

        // Drawn a second time because feedback mode returns primitives and writes no pixels.
        drawframe(v, bitmapletter);
        EXPECT_EQ(pixelat(glsize / 2, glsize / 2), red);
        // A pixel near a corner, outside the triangle, must keep the clear colour.
        EXPECT_EQ(pixelat(2, glsize - 3), grey);
    }
}

TEST_F(displaytest, noobjects)
{
    // No object stores into slot 12, so the triangle reaches the middle only if the frame itself
    // has put the camera there.
    model().polys = {poly(middle(), 12)};
    drawframe(v, bitmapletter);
    EXPECT_EQ(pixelat(glsize / 2, glsize / 2), red);
}

// Restores load a slot, objects without one carry the matrix on, objects without a store
// slot apply nothing, and slot indexes outside 0..30 are taken as none.
TEST_F(displaytest, objectpass)
{
    objinfo first = object(1, -1, {1, 0, 0});
    first.haspivot = 1;
    first.pivot = 4;
    first.pa = 0.5f;
    first.pb = 0.25f;
    model().objs = {
        first,
        object(3, -1, {0, 1, 0}),  // continues from the first
        object(4, 1),              // back to the first's matrix
        object(-1, -1, {5, 5, 5}), // no store slot: its translation does nothing
        object(5, -1),             // so this is the first's matrix still
        object(6, 9, {0, 0, 2}),   // slot 9 holds the camera this frame
        object(40, 31, {1, 1, 1}), // neither slot exists
        object(7, -7),             // still the sixth object's matrix
        object(8, 1 << 20, {0, 0, 1}),
    };
    // If the sixth object restored this old matrix, slot 6 would be off by (9, 9, 9); the frame
    // has to overwrite it with the camera first.
    v.matrixstack[9] = translation(9, 9, 9); // left by an earlier frame
    drawframe(v, bitmapletter);

    matrix p;
    pivotmatrix(p, 4, 0, 0.5f, 0.25f);
    const matrix cam = camera(v);
    const matrix m1 = times(times(cam, translation(1, 0, 0)), p);
    expectmatrix(v.matrixstack[1], m1);
    expectmatrix(v.matrixstack[3], times(m1, translation(0, 1, 0)));
    expectmatrix(v.matrixstack[4], m1);
    expectmatrix(v.matrixstack[5], m1);
    expectmatrix(v.matrixstack[6], times(cam, translation(0, 0, 2)));
    expectmatrix(v.matrixstack[7], times(cam, translation(0, 0, 2)));
    // The restore slot 1 << 20 counts as none, so the object goes on from slot 7's matrix: 2 + 1 =
    // 3 along z. The (1, 1, 1) of the object with slots 40 and 31 must not show up here.
    expectmatrix(v.matrixstack[8], times(cam, translation(0, 0, 3)));
    // Slots that no object stored into hold the camera, up to the last one, 30.
    for (int slot : {0, 2, 9, 30})
        expectmatrix(v.matrixstack[slot], cam);
    // The frame must leave the identity behind, compared exactly and not within a tolerance.
    matrix modelview;
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview.data());
    matrix identity;
    matidentity(identity);
    EXPECT_EQ(modelview, identity);
}

// `sx` and `sy` are the expected scales. Bit 2 of `repeat` mirrors in s and bit 3 in t. One mirror
// bit alone doubles its scale: 7 with width 16 gives 2/16 = 1/8, and 11 with height 32 gives 2/32
// = 1/16. With both set (15) the plain 1/16 and 1/32 are expected. A size of 0 gives a scale of 1,
// with no division by zero.
struct repeatcase {
    const char* name;
    std::uint16_t repeat;
    int width, height;
    float sx, sy;
};

// The texture matrix turns the lists' texel units into 0..1 of the material's texture.
TEST_F(displaytest, texturematrix)
{
    const repeatcase cases[] = {
        {"no repeat", 0, 16, 32, 1 / 16.0f, 1 / 32.0f},
        {"mirrored in s", 7, 16, 32, 1 / 8.0f, 1 / 32.0f},
        {"mirrored in t", 11, 16, 32, 1 / 16.0f, 1 / 16.0f},
        {"mirrored both ways", 15, 16, 32, 1 / 16.0f, 1 / 32.0f},
        {"a material without texture size", 7, 0, 0, 1, 1},
    };
    // Without a texture table the frame draws untextured and leaves the texture matrix alone.
    t.textures.emplace();
    // OpenGL applies the texture matrix only with a complete texture enabled
    glEnable(GL_TEXTURE_2D);
    // The polygons below use material 1, for which the frame is expected to bind texture name 2.
    glBindTexture(GL_TEXTURE_2D, 2);
    // The default minifying filter needs mipmaps; with this single level the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &red);
    // Unbound again, so that the 2 found after the frame must come from drawframe.
    glBindTexture(GL_TEXTURE_2D, 0);
    for (const repeatcase& c : cases) {
        SCOPED_TRACE(c.name);
        model().mats.assign(2, matinfo{});
        // A format other than 0 marks a material that has received a texture.
        model().mats[1].format = 3;
        model().mats[1].repeat = c.repeat;
        model().mats[1].width = c.width;
        model().mats[1].height = c.height;
        model().polys = {poly(middle(), 0, 1)};
        const auto polys = polygons(feedback([&] { drawframe(v, bitmapletter); }));
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 2);
        matrix m;
        glGetFloatv(GL_TEXTURE_MATRIX, m.data());
        EXPECT_FLOAT_EQ(m[0], c.sx);
        EXPECT_FLOAT_EQ(m[5], c.sy);
        EXPECT_FLOAT_EQ(m[10], 1);
        ASSERT_EQ(polys.size(), 1u);
        // Feedback gives texture coordinates after the texture matrix, so texel 1 comes back as
        // the scale itself, such as 1/16.
        EXPECT_FLOAT_EQ(polys[0].vertices[2].s, c.sx); // texel (1, 1)
        EXPECT_FLOAT_EQ(polys[0].vertices[2].t, c.sy);
    }
    const GLuint name = 2;
    glDeleteTextures(1, &name);
}

// `table` says whether a texture table exists; a `format` of 0 is a material without a texture.
struct untexturedcase {
    const char* name;
    int texturing, wireframe;
    bool table;
    int matid;
    std::uint16_t format;
};

// Each case breaks exactly one condition for texturing and meets the others, so a failure points
// at the check that is missing.
TEST_F(displaytest, untextured)
{
    const untexturedcase cases[] = {
        {"texturing off", 0, 0, true, 0, 3},
        {"wireframe", 1, 1, true, 0, 3},
        {"no texture table", 1, 0, false, 0, 3},
        {"no material", 1, 0, true, -1, 3},
        {"material out of range", 1, 0, true, 3, 3},
        {"material that received no texture", 1, 0, true, 0, 0},
    };
    model().mats.assign(1, matinfo{});
    model().mats[0].width = model().mats[0].height = 8;
    model().polys = {poly(middle(), 0, 0)};
    // An easily recognised matrix: finding it unchanged after the frame shows that no texture
    // scale was loaded.
    const matrix mark = translation(1, 2, 3);
    for (const untexturedcase& c : cases) {
        SCOPED_TRACE(c.name);
        v.texturing = c.texturing;
        v.wireframe = c.wireframe;
        if (c.table)
            t.textures.emplace();
        else
            t.textures.reset();
        model().polys[0].matid = c.matid;
        model().mats[0].format = c.format;
        // A binding left from before must be cleared to 0, not just left unused.
        glBindTexture(GL_TEXTURE_2D, 5);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(mark.data());
        drawframe(v, bitmapletter);
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);
        matrix m;
        glGetFloatv(GL_TEXTURE_MATRIX, m.data());
        EXPECT_EQ(m, mark);
    }
}

// With colouring off every polygon is white and the lists' colours are skipped; with it
// on, a list without colours takes the colour that is current.
TEST_F(displaytest, colouring)
{
    // One polygon in red (31) and one in blue (0x7C00, the top five bits), so that ignored colours
    // and mixed-up polygons both show.
    model().polys = {poly(middle(31), 0),
                     poly(trianglelist({-1, 0.5f, 0}, {1, 0.5f, 0}, {0, 1, 0}, 0x7C00), 0)};
    v.colouring = 0;
    // Green would show up in the vertices if the frame didn't set white itself.
    glColor3f(0, 1, 0);
    // drawframe runs once, before the inner `v` hides the fixture's viewer state.
    for (const fbitem& p : polygons(feedback([&] { drawframe(v, bitmapletter); })))
        for (const fbvertex& v : p.vertices) {
            EXPECT_EQ(v.r, 1);
            EXPECT_EQ(v.g, 1);
            EXPECT_EQ(v.b, 1);
        }
    v.colouring = 1;
    const auto polys = polygons(feedback([&] { drawframe(v, bitmapletter); }));
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0].vertices[0].r, 1);
    EXPECT_EQ(polys[0].vertices[0].b, 0);
    EXPECT_EQ(polys[1].vertices[0].r, 0);
    EXPECT_EQ(polys[1].vertices[0].b, 1);
}

// `drawn` is the number of polygons expected from a model that has three.
struct polymodecase {
    const char* name;
    int polymode, curpoly;
    std::size_t drawn;
};

TEST_F(displaytest, polygonmode)
{
    const polymodecase cases[] = {
        {"all polygons", 0, -1, 3},
        {"polygon 1 only", 1, 1, 1},
        {"no polygon (curpoly -1)", 1, -1, 0},
        {"curpoly past the last", 1, 3, 0},
    };
    model().objs = {object(0, -1)};
    // Each triangle sits half a unit above the one before, with base lines at y = -1, -0.5 and 0,
    // so its position tells which one was drawn.
    for (int i = 0; i < 3; ++i)
        model().polys.push_back(
            poly(trianglelist({-1, 0.5f * i - 1, 0}, {1, 0.5f * i - 1, 0}, {0, 0.5f * i, 0}), 0));
    for (const polymodecase& c : cases) {
        SCOPED_TRACE(c.name);
        v.polymode = c.polymode;
        v.curpoly = c.curpoly;
        const auto polys = polygons(feedback([&] { drawframe(v, bitmapletter); }));
        ASSERT_EQ(polys.size(), c.drawn);
        if (c.drawn == 1) {
            // The base line at -0.5 belongs to polygon 1; the count alone would also accept one of
            // the others.
            expectwindow(polys[0].vertices[0], project(camera(v), {-1, -0.5f, 0}));
        }
    }
}

// `models` is how many models the table gets; `curmodel` is the index asked for.
struct nomodelcase {
    const char* name;
    bool loaded;
    int models, curmodel;
};

TEST_F(displaytest, nomodel)
{
    const nomodelcase cases[] = {
        {"nothing loaded", false, 0, 0},
        {"no models", true, 0, 0},
        {"curmodel past the last", true, 1, 1},
        {"curmodel -1", true, 1, -1},
    };
    for (const nomodelcase& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the models of the case before. Each gets a visible triangle, so picking a wrong
        // index would leave pixels.
        t.models.assign(c.models, modelinfo{});
        for (modelinfo& m : t.models)
            m.polys = {poly(middle(), 0)};
        v.loaded = c.loaded ? &t : nullptr;
        v.curmodel = c.curmodel;
        EXPECT_TRUE(feedback([&] { drawframe(v, bitmapletter); }).empty());
        // Drawing nothing still has to clear: every pixel must be the background.
        drawframe(v, bitmapletter);
        for (rgba p : readframe())
            ASSERT_EQ(p, grey);
        // The axes don't depend on a model, so they appear even with nothing loaded.
        v.showaxes = 1;
        EXPECT_EQ(feedback([&] { drawframe(v, bitmapletter); }).size(),
                  6u); // three lines and three letters
        v.showaxes = 0;
    }
}

struct aspectcase {
    const char* name;
    int width, height;
    float p0; // projection element 0: 1 / aspect with a field of view of 90 degrees
};

// The frame takes the aspect from the OpenGL viewport. 256 x 128 gives 2 and so 1/2 in element 0,
// 128 x 256 gives 2, and a height of 0 counts as aspect 1 instead of dividing by zero. Element 5
// stays 1, the cotangent of half of 90 degrees.
TEST_F(displaytest, aspect)
{
    const aspectcase cases[] = {
        {"wide", 256, 128, 0.5f}, {"tall", 128, 256, 2}, {"no height", 256, 0, 1}};
    for (const aspectcase& c : cases) {
        SCOPED_TRACE(c.name);
        glViewport(0, 0, c.width, c.height);
        drawframe(v, bitmapletter);
        matrix p;
        glGetFloatv(GL_PROJECTION_MATRIX, p.data());
        EXPECT_FLOAT_EQ(p[0], c.p0);
        EXPECT_FLOAT_EQ(p[5], 1);
    }
}

// Takes the place of bitmapletter for one picture, so that comparing the two pictures leaves just
// the letters' pixels.
void noletter(int) {}

// The axes turn with the camera, are white whatever texture was bound, and carry their
// letters at the tips.
TEST_F(displaytest, axes)
{
    v.showaxes = 1;
    v.rotx = 20;
    v.roty = 30;
    // Both the bound texture and the current colour are red, so white axes need the frame to
    // override the two of them.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 3);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &red);
    glColor3f(1, 0, 0);

    const auto items = feedback([&] { drawframe(v, bitmapletter); });
    const vec3 tips[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The three lines come first, in the order x, y, z, and then the letters in the same order.
    ASSERT_EQ(items.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(items[i].token, GLenum(GL_LINE_TOKEN));
        expectwindow(items[i].vertices[0], project(camera(v), {0, 0, 0}));
        expectwindow(items[i].vertices[1], project(camera(v), tips[i]));
        EXPECT_EQ(items[i].vertices[1].r, 1);
        // Blue tells white from the red set above, which has a red component of 1 too.
        EXPECT_EQ(items[i].vertices[1].b, 1);
        ASSERT_EQ(items[3 + i].token, GLenum(GL_BITMAP_TOKEN));
        expectwindow(items[3 + i].vertices[0], project(camera(v), tips[i]));
    }

    drawframe(v, noletter);
    const auto bare = readframe();
    drawframe(v, bitmapletter);
    const auto lettered = readframe();
    int near[3] = {};
    for (int y = 0; y < glsize; ++y)
        for (int x = 0; x < glsize; ++x) {
            const std::size_t i = std::size_t(y) * glsize + x;
            if (bare[i] != grey) {
                EXPECT_EQ(bare[i], white);
            }
            // A letter pixel that falls on a white axis looks the same in both pictures and isn't
            // counted.
            if (lettered[i] == bare[i]) continue;
            EXPECT_EQ(lettered[i], white);
            // every letter pixel lies in its glyph's box at one of the tips
            int which = -1;
            for (int k = 0; k < 3; ++k) {
                const vec3 tip = project(camera(v), tips[k]);
                // The raster position is the glyph's left end on its base line, so the box reaches
                // mostly right and up, with a small margin on the other sides.
                if (x >= tip.x - 2 && x <= tip.x + 16 && y >= tip.y - 6 && y <= tip.y + 16)
                    which = k;
            }
            ASSERT_NE(which, -1) << x << "," << y;
            ++near[which];
        }
    for (int k = 0; k < 3; ++k)
        EXPECT_GT(near[k], 10) << "letter " << k;
    const GLuint name = 3;
    glDeleteTextures(1, &name);
}

// bitmapletter draws freeglut's glyph whatever the pixel-store settings, restores them,
// and advances the raster position by the glyph's width.
TEST_F(displaytest, bitmapletter)
{
    // One unit becomes one pixel, so the raster position (100, 100) is also a pixel position.
    // glOrtho multiplies onto the current matrix and therefore relies on an identity projection at
    // the start.
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, glsize, 0, glsize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    // Returns the picture and how far the letter moved the raster position, measured from x = 100.
    const auto draw = [](int character) {
        glClear(GL_COLOR_BUFFER_BIT);
        glRasterPos2i(100, 100);
        bitmapletter(character);
        GLfloat pos[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
        return std::pair{readframe(), pos[0] - 100};
    };
    const auto [x, advance] = draw('X');
    EXPECT_GE(advance, 8);
    EXPECT_LE(advance, 16);
    int lit = 0;
    for (int y = 0; y < glsize; ++y)
        for (int i = 0; i < glsize; ++i)
            if (x[std::size_t(y) * glsize + i] == white) {
                ++lit;
                // The glyph must stay near its start and its own advance: two pixels of room at
                // the sides, five below the base line and twenty above.
                EXPECT_TRUE(i >= 98 && i < 100 + advance + 2 && y >= 95 && y < 120)
                    << i << "," << y;
            }
    EXPECT_GT(lit, 20);
    // Catches a function that draws the same glyph for every character.
    EXPECT_NE(draw('Y').first, x);
    EXPECT_NE(draw('Z').first, x);

    // Under these settings glBitmap would read the glyph's rows with wrong padding, length and bit
    // order, so an equal picture shows that bitmapletter sets its own.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 5);
    EXPECT_EQ(draw('X').first, x);
    GLint alignment = 0, rowlength = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowlength);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(rowlength, 5);
    // Back to OpenGL's default values, since the settings stay in the context.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

    // Codes outside 1 to 255 have no glyph and must not move the raster position.
    for (int none : {0, 256, -1})
        EXPECT_EQ(draw(none).second, 0);
}
