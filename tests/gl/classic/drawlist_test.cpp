// drawlist through the real OpenGL: what each command hands over, matrices, vertex mode,
// and lists that are damaged or cut short.
#include <cmath>

#include "classic/matrix.h"
#include "classic/state.h"
#include "gl/classic/drawlist.h"
#include "rendertest.h"

using namespace tavrik::classic;
using namespace tavrik::gl;

namespace
{

// Vertices have to stay inside this box: OpenGL clips polygons before feedback, so one that leaves
// it would come back with other vertices. The largest 16-bit coordinate, just under 8, still fits.
constexpr float range = 8; // the scene's box: -8..8 on every axis maps onto the framebuffer

class drawlisttest : public rendertest
{
  protected:
    void SetUp() override
    {
        // The base must run first, since it loads the identity that glOrtho then multiplies. A
        // skip in the base returns from the base alone, so IsSkipped is asked before any further
        // OpenGL call is made without a context.
        rendertest::SetUp();
        if (IsSkipped()) return;
        glMatrixMode(GL_PROJECTION);
        glOrtho(-range, range, -range, range, -range, range);
        glMatrixMode(GL_MODELVIEW);
        // -1 means no slot: vertices are then drawn as decoded, until a test picks a slot or the
        // list restores one.
        v.curslot = -1;
    }
    // runs the list in feedback mode; `result` gets what drawlist returned
    std::vector<fbitem> run(const std::vector<std::uint8_t>& list, int& result)
    {
        // Callers preset `result` to -1, which is neither of the values they expect (0 for a
        // stopped list, 1 for a finished one). The checks for errors and for an open group thus
        // run for each list, damaged ones included.
        auto items = feedback([&] { result = drawlist(v, list); });
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
        EXPECT_TRUE(nogroupopen());
        return items;
    }
};

// window coordinates back to the scene's
vec3 scene(const fbvertex& v)
{
    // x and y run from 0 to glsize, so 0 gives -8, half gives 0 and glsize gives 8. Depth runs the
    // other way: glOrtho looks down -Z, so depth 0 is z = 8 and depth 1 is z = -8.
    const float half = glsize / 2.0f;
    return {v.x / half * range - range, v.y / half * range - range, (0.5f - v.z) * 2 * range};
}

// Joins the vertices of all polygons in drawing order. Vertices of an unfinished triangle never
// reach feedback, so an expected list has a multiple of three points.
std::vector<vec3> points(const std::vector<fbitem>& items)
{
    std::vector<vec3> out;
    for (const fbitem& p : polygons(items))
        for (const fbvertex& v : p.vertices)
            out.push_back(scene(v));
    return out;
}

// Command codes, four to a word, lowest byte first. The parameter words of all four follow in code
// order: three for scale, two for v16, none for end or for the no-operation 0, and one for each of
// the others.
constexpr std::uint32_t begin = 0x40, end = 0x41, v16 = 0x23, v10 = 0x24, vxy = 0x25, vxz = 0x26,
                        vyz = 0x27, vdiff = 0x28, restore = 0x14, scale = 0x1B, colour = 0x20,
                        normal = 0x21, texcoord = 0x22;

// Two 16-bit fields, the first in the low half. In a vertex 0x1000 is 1 and 0xF000 is -1 (steps of
// 1/4096); in a texture coordinate 0x0010 is 1 (steps of 1/16).
constexpr std::uint32_t halves(std::uint32_t lo, std::uint32_t hi)
{
    return (lo & 0xFFFF) | hi << 16;
}
// Three signed 10-bit fields, x lowest. In a v10 vertex 64 is 1 and 0x3C0 is -1 (steps of 1/64).
// The masks keep a negative value from spilling into its neighbours.
constexpr std::uint32_t tens(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & 0x3FF) | (y & 0x3FF) << 10 | (z & 0x3FF) << 20;
}

} // namespace

TEST_F(drawlisttest, empty)
{
    // An empty list counts as finished, not as damaged.
    int result = -1;
    EXPECT_TRUE(run({}, result).empty());
    EXPECT_EQ(result, 1);
}

struct vertexcase {
    const char* name;
    std::vector<std::uint8_t> list;
    std::vector<vec3> want;
};

void expectpoints(const std::vector<fbitem>& items, const std::vector<vec3>& want)
{
    const std::vector<vec3> got = points(items);
    // The assertion leaves this function on a size mismatch, before the loop could index past the
    // shorter vector. The calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5);
        EXPECT_NEAR(got[i].z, want[i].z, 1e-5);
    }
}

TEST_F(drawlisttest, vertexencodings)
{
    // 0x7FFF / 4096, the largest positive 16-bit coordinate.
    const float big = 7.999755859375f;
    // Partial vertices build on the previous one: after (1, 2, 3), an XY of 4, 5 gives (4, 5, 3),
    // then an XZ of 6, 7 gives (6, 5, 7). Differences add up in the same way: x steps of 1 and
    // then 511 end at 1 + 512/4096. The high half of the second v16 word is ignored, as the
    // 0xFFFF0000 shows.
    const vertexcase cases[] = {
        {"16-bit: 1, -1 and the largest field",
         wordbytes({pack(0, begin, v16, v16), 0, halves(0x1000, 0xF000), 0x7FFF, halves(0x7FFF, 0),
                    0x9000, pack(v16, end), 0, 0xFFFF0000}),
         {{1, -1, big}, {big, 0, -7}, {0, 0, 0}}},
        {"10-bit: 1 and -1",
         wordbytes({pack(begin, v10, v10, v10), 0, tens(0x40, 0x3C0, 0), tens(0x3C0, 0, 0x40),
                    tens(0x1FF, 0x201, 0), pack(end)}),
         {{1, -1, 0}, {-1, 0, 1}, {511 / 64.0f, -511 / 64.0f, 0}}},
        {"XY, XZ and YZ keep the other component",
         wordbytes({pack(begin, v16, vxy, vxz), 0, halves(0x1000, 0x2000), 0x3000,
                    halves(0x4000, 0x5000), halves(0x6000, 0x7000), pack(vyz, vxy, vxz, end),
                    halves(0xF000, 0xE000), 0, halves(0xD000, 0x1000)}),
         {{1, 2, 3}, {4, 5, 3}, {6, 5, 7}, {6, -1, -2}, {0, 0, -2}, {-3, 0, 1}}},
        {"difference: 1/4096 steps, 10-bit signed",
         wordbytes({pack(begin, v16, vdiff, vdiff), 0, halves(0x1000, 0x1000), 0x1000,
                    tens(1, 0x3FF, 0x200), tens(0x1FF, 0, 0), pack(end)}),
         {{1, 1, 1},
          {1 + 1 / 4096.0f, 1 - 1 / 4096.0f, 1 - 512 / 4096.0f},
          {1 + 512 / 4096.0f, 1 - 1 / 4096.0f, 1 - 512 / 4096.0f}}},
    };
    for (const vertexcase& c : cases) {
        SCOPED_TRACE(c.name);
        int result = -1;
        const auto items = run(c.list, result);
        EXPECT_EQ(result, 1);
        expectpoints(items, c.want);
    }
}

struct colourcase {
    const char* name;
    std::uint32_t word;
    int colouring;
    std::array<float, 3> want;
};

TEST_F(drawlisttest, colours)
{
    // Five bits per component with red lowest: 31 is full red, 1 << 5 is green 1/31 and 0x7C00 is
    // full blue. Bits from 15 up must not change the result.
    const colourcase cases[] = {
        {"white", 0x7FFF, 1, {1, 1, 1}},
        {"red", 31, 1, {1, 0, 0}},
        {"blue, unread high bits set", 0xFFFF7C00, 1, {0, 0, 1}},
        {"green 1/31", 1 << 5, 1, {0, 1 / 31.0f, 0}},
        {"colouring off keeps the colour", 31, 0, {0.5f, 0.25f, 0.75f}},
    };
    for (const colourcase& c : cases) {
        SCOPED_TRACE(c.name);
        v.colouring = c.colouring;
        // Set again for each case, because the current colour outlives a list. With colouring off,
        // this is the colour that has to come back.
        glColor3f(0.5f, 0.25f, 0.75f);
        int result = -1;
        const auto items = run(wordbytes({pack(colour, begin, v10, v10), c.word, 0, tens(0, 0, 0),
                                          tens(64, 0, 0), pack(v10, end), tens(0, 64, 0)}),
                               result);
        EXPECT_EQ(result, 1);
        // the words after the colour word are read as before, whether it is applied or not
        expectpoints(items, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        // The inner `v` is a fed-back vertex and hides the fixture's state of the same name.
        for (const fbitem& p : polygons(items))
            for (const fbvertex& v : p.vertices) {
                EXPECT_FLOAT_EQ(v.r, c.want[0]);
                EXPECT_FLOAT_EQ(v.g, c.want[1]);
                EXPECT_FLOAT_EQ(v.b, c.want[2]);
            }
    }
}

TEST_F(drawlisttest, normalsandtexcoords)
{
    int result = -1;
    // A texture coordinate holds for the vertices after it, so the third vertex repeats the
    // second's. 0xFFF0 is -16/16 = -1 and 0x8000 is -32768/16 = -2048.
    const auto items =
        run(wordbytes({pack(begin, texcoord, v10, texcoord), 0, halves(0x0010, 0x0010),
                       tens(0, 0, 0), halves(0xFFF0, 0x8000), pack(v10, v10, normal, end),
                       tens(64, 0, 0), tens(0, 64, 0), tens(0x200, 0x1FF, 1)}),
            result);
    EXPECT_EQ(result, 1);
    const auto polys = polygons(items);
    ASSERT_EQ(polys.size(), 1u);
    ASSERT_EQ(polys[0].vertices.size(), 3u);
    EXPECT_FLOAT_EQ(polys[0].vertices[0].s, 1);
    EXPECT_FLOAT_EQ(polys[0].vertices[0].t, 1);
    EXPECT_FLOAT_EQ(polys[0].vertices[1].s, -1);
    EXPECT_FLOAT_EQ(polys[0].vertices[1].t, -2048);
    EXPECT_FLOAT_EQ(polys[0].vertices[2].s, -1);
    // Feedback carries no normals, so the current one is read from OpenGL after the list. Its
    // fields are in steps of 1/512: 0x200 is -512, hence -1.
    GLfloat n[3];
    glGetFloatv(GL_CURRENT_NORMAL, n);
    EXPECT_FLOAT_EQ(n[0], -1);
    EXPECT_FLOAT_EQ(n[1], 511 / 512.0f);
    EXPECT_FLOAT_EQ(n[2], 1 / 512.0f);
}

namespace
{

// a triangle group of three 10-bit vertices at x0 (units of 1/64): six words
std::vector<std::uint32_t> triangle(int x0)
{
    // x0 + 64 must not exceed 511, or the 10-bit field wraps to a negative x. x0 = 64 gives the
    // corners (1, 0), (2, 0) and (1, 1).
    return {pack(begin, v10, v10, v10),
            0,
            tens(x0, 0, 0),
            tens(x0 + 64, 0, 0),
            tens(x0, 64, 0),
            pack(end)};
}

// Parts can be joined freely as long as each brings all its parameter words: unused codes in a
// command word are 0, so the next part starts with a fresh command word.
std::vector<std::uint8_t> bytesof(const std::vector<std::vector<std::uint32_t>>& parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& part : parts)
        for (std::uint32_t w : part)
            put32(out, w);
    return out;
}

} // namespace

struct stopcase {
    const char* name;
    std::vector<std::vector<std::uint32_t>> list;
    int result;
    std::size_t triangles; // drawn whole
};

// Everything before a stop stays drawn, nothing after it is, and no group stays open.
TEST_F(drawlisttest, stops)
{
    // Begin takes 0 to 3, so 4 stops the list, and 0xFFFFFFFF must not slip through as -1. A v16
    // with one word left also stops it, and its two earlier vertices make no triangle. Running out
    // of words between commands is a normal end, even inside a group. An End that follows the last
    // parameter word in its command word is still carried out.
    const stopcase cases[] = {
        {"four no-operations", {{0}, triangle(0)}, 1, 1},
        {"Begin 4", {triangle(0), {pack(begin, v10), 4, tens(0, 0, 0)}, triangle(64)}, 0, 1},
        {"Begin 0x100000000 - 1", {{pack(begin), 0xFFFFFFFF}, triangle(0)}, 0, 0},
        {"code 0x10", {triangle(0), {pack(0x10)}, triangle(64)}, 0, 1},
        {"code 0x42 after a vertex inside a group",
         {{pack(begin, v10, v10, v10), 0, tens(0, 0, 0), tens(64, 0, 0), tens(0, 64, 0),
           pack(v10, 0x42), tens(64, 64, 0)},
          triangle(64)},
         0,
         1},
        {"group without End at the end of the list",
         {{pack(begin, v10, v10, v10), 0, tens(0, 0, 0), tens(64, 0, 0), tens(0, 64, 0)}},
         1,
         1},
        {"End after the last parameter word",
         {{pack(begin, v10, v10, v10), 0, tens(0, 0, 0), tens(64, 0, 0), tens(0, 64, 0),
           pack(v10, v10, v10, end), tens(64, 64, 0), tens(128, 64, 0), tens(64, 128, 0)}},
         1,
         2},
        {"parameter words past the end",
         {triangle(0), {pack(begin, v10, v10, v16), 0, tens(0, 0, 0), tens(64, 0, 0), 0}},
         0,
         1},
        {"a Begin in an open group starts a new group",
         {{pack(begin, v10, v10, v10), 0, tens(0, 0, 0), tens(64, 0, 0), tens(0, 64, 0)},
          triangle(128)},
         1,
         2},
    };
    for (const stopcase& c : cases) {
        SCOPED_TRACE(c.name);
        int result = -1;
        const auto items = run(bytesof(c.list), result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(polygons(items).size(), c.triangles);
    }
}

TEST_F(drawlisttest, partwordattheend)
{
    // Two bytes do not make a command word. They are ignored and the list still counts as
    // finished.
    auto list = bytesof({triangle(0)});
    list.push_back(0x41);
    list.push_back(0x41);
    int result = -1;
    EXPECT_EQ(polygons(run(list, result)).size(), 1u);
    EXPECT_EQ(result, 1);
}

struct vertexmodecase {
    const char* name;
    int vertexmode, curvertex;
    std::size_t triangles;
};

TEST_F(drawlisttest, vertexmode)
{
    const vertexmodecase cases[] = {
        {"first group only", 1, 0, 1},
        {"first three groups", 1, 2, 3},
        {"fewer groups than asked", 1, 9, 4},
        {"vertex mode off", 0, 0, 4},
    };
    // after the first End a Restore would make slot 7 current
    const auto list =
        bytesof({triangle(0), {pack(restore), 7}, triangle(64), triangle(128), triangle(192)});
    for (const vertexmodecase& c : cases) {
        SCOPED_TRACE(c.name);
        v.vertexmode = c.vertexmode;
        v.curvertex = c.curvertex;
        // A run that reaches the Restore leaves slot 7 current, so the slot is reset for each
        // case. Identity in the slots keeps the later triangles where they were decoded.
        v.curslot = -1;
        for (matrix& m : v.matrixstack)
            matidentity(m);
        int result = -1;
        EXPECT_EQ(polygons(run(list, result)).size(), c.triangles);
        EXPECT_EQ(result, 1);
        // When the first group alone is drawn, the list must stop before the Restore, which leaves
        // the slot at -1.
        EXPECT_EQ(v.curslot, c.triangles == 1 ? -1 : 7);
    }
}

TEST_F(drawlisttest, slotmatrix)
{
    // The translation sits in elements 12 to 14 and element 0 scales x, so x becomes 2x + 1: the
    // corners at 1 and 2 land on 3 and 5.
    v.matrixstack[3] = translation(1, 2, 3);
    v.matrixstack[3][0] = 2; // and x doubled
    v.curslot = 3;
    int result = -1;
    expectpoints(run(bytesof({triangle(64)}), result), {{3, 2, 3}, {5, 2, 3}, {3, 3, 3}});
    EXPECT_EQ(v.curmatrix, v.matrixstack[3]);
}

TEST_F(drawlisttest, noslotdrawsasdecoded)
{
    v.curslot = -1;
    // Without a slot neither this leftover matrix nor the Scale may act. The Scale would double y,
    // yet the third corner stays at (1, 1, 0).
    v.curmatrix = translation(5, 5, 5);
    int result = -1;
    const auto items = run(bytesof({{pack(scale), 4096, 8192, 4096}, triangle(64)}), result);
    expectpoints(items, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}});
}

TEST_F(drawlisttest, neverstoredslotcollapses)
{
    v.curslot = 4; // matrixstack holds zero matrices
    int result = -1;
    // The triangle still comes back, as three vertices at the origin: such a slot collapses the
    // shape but does not stop the list.
    expectpoints(run(bytesof({triangle(64)}), result), {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
}

// Scale acts before the slot matrix and lasts until the next Restore, which also makes
// its slot current when the list started without one.
TEST_F(drawlisttest, scaleandrestore)
{
    v.matrixstack[2] = translation(1, 0, 0);
    v.matrixstack[5] = translation(0, 0, -1);
    v.curslot = 2;
    int result = -1;
    // Scale words are in steps of 1/4096, so this doubles y: (0, 1, 0) becomes (0, 2, 0), and slot
    // 2 moves it to (1, 2, 0). After the Restore inside the same group, the same words give (0, 1,
    // -1): slot 5's shift, and y no longer doubled.
    const auto items =
        run(bytesof({{pack(scale), 4096, 8192, 4096, pack(begin, v10, v10, v10), 0, tens(0, 64, 0),
                      tens(64, 64, 0), tens(0, 128, 0), pack(restore, v10, v10, v10), 5,
                      tens(0, 64, 0), tens(64, 64, 0), tens(0, 128, 0), pack(end)}}),
            result);
    EXPECT_EQ(result, 1);
    expectpoints(items, {{1, 2, 0}, {2, 2, 0}, {1, 4, 0}, {0, 1, -1}, {1, 1, -1}, {0, 2, -1}});
    EXPECT_EQ(v.curslot, 5);
    EXPECT_EQ(v.curmatrix, v.matrixstack[5]);

    v.curslot = -1;
    expectpoints(run(bytesof({{pack(restore), 2}, triangle(0)}), result),
                 {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}});
    EXPECT_EQ(v.curslot, 2);
}

TEST_F(drawlisttest, restorenoslot)
{
    v.matrixstack[2] = translation(1, 0, 0);
    v.curslot = 2;
    int result = -1;
    // 0xFFFFFFFF is -1 and drops the current matrix. Were slot 2 still in force, each x would be 1
    // higher.
    expectpoints(run(bytesof({{pack(restore), 0xFFFFFFFF}, triangle(0)}), result),
                 {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(v.curslot, -1);
}

struct badslotcase {
    const char* name;
    int curslot;
    std::uint32_t restoreword;
};

// Slot indexes outside -1..30 stop the list before anything reads a slot for them.
TEST_F(drawlisttest, badslots)
{
    // The first three cases start on a valid slot and restore a bad one; the others start on a bad
    // slot and carry a valid Restore word, so the starting slot alone can stop them.
    const badslotcase cases[] = {
        {"Restore 31", 2, 31},
        {"Restore -2", 2, 0xFFFFFFFE},
        {"Restore 0x80000000", 2, 0x80000000},
        {"current slot 31", 31, 2},
        {"current slot -2", -2, 2},
        {"current slot far out", 1 << 30, 2},
    };
    for (const badslotcase& c : cases) {
        SCOPED_TRACE(c.name);
        for (matrix& m : v.matrixstack)
            m = translation(1, 0, 0);
        v.curslot = c.curslot;
        int result = -1;
        // The stop comes with two vertices in an open group, so no triangle is complete, and the
        // whole one behind it must not appear.
        const auto items = run(bytesof({{pack(begin, v10, v10, restore), 0, tens(0, 0, 0),
                                         tens(64, 0, 0), c.restoreword},
                                        triangle(0)}),
                               result);
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(polygons(items).empty());
        // A refused Restore leaves the earlier slot current. Nothing is checked about the slot
        // when it was bad from the start.
        if (c.curslot == 2) {
            EXPECT_EQ(v.curslot, 2);
        }
    }
}
