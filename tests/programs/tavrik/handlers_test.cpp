// The input handlers in-process: viewer state, status lines, redraw requests, and the GL state
// that keys B, W and F change, read back from a headless context.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "classic/state.h"
#include "core/trace.h"
#include "gl/egl/offscreen.h"
#include "programs/tavrik/handlers.h"

using namespace tavrik::core;
using namespace tavrik::classic;
using namespace tavrik::gl;
using namespace tavrik::programs;

namespace
{

// A model with `polys` polygons and `mats` materials.
modelinfo makemodel(int polys, int mats)
{
    // The entries are left at their defaults, because the tests using this helper depend on how
    // many there are and not on what they hold.
    modelinfo m;
    m.polys.resize(polys);
    m.mats.resize(mats);
    return m;
}

// Starts every test from the initial viewer state, with the status lines captured and redraw
// requests counted instead of sent to GLUT.
class handlers : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The counts 3, 1 and 5 are picked for the stepping tests: polygon 2 exists in models 0
        // and 2 but not in model 1, where it has to be clamped.
        t.models = {makemodel(3, 1), makemodel(1, 1), makemodel(5, 2)};
        resetstate();
        // The stream allocates buf itself and brings buf and len up to date only on a flush or
        // close.
        out = open_memstream(&buf, &len);
        w.out = out;
        w.redraw = [this] { ++redraws; };
        redraws = 0;
    }
    // the initial viewer state, on the fixture's tables
    void resetstate()
    {
        // v refers to w.state, so this assignment resets the viewer the handlers work on. It also
        // clears the table pointer, which therefore has to be set again afterwards.
        v = viewerstate{};
        v.loaded = &t;
    }
    void TearDown() override
    {
        // Closing comes first, since it may still write to or move the buffer; the buffer then
        // belongs to the caller and is released with free.
        std::fclose(out);
        std::free(buf);
    }
    // What the handlers printed and flushed; deliberately not flushed here, so that a handler
    // that forgets to flush shows up as a missing line.
    std::string printed() const
    {
        return std::string(buf, len);
    }
    void clear()
    {
        // Flushing first keeps pending text from turning up later. Rewinding makes the next output
        // overwrite the old from the start, and len is zeroed by hand because the stream will not
        // update it before its next flush. Old bytes may stay in buf, but printed() stops at len.
        std::fflush(out);
        std::rewind(out);
        len = 0;
        redraws = 0;
    }
    tables t;
    viewer w;
    viewerstate& v = w.state;
    int redraws = 0;
    std::FILE* out = nullptr;
    char* buf = nullptr;
    std::size_t len = 0;
};

TEST_F(handlers, drags)
{
    // The last field counts the redraws asked for by the motion alone, as the press before it must
    // ask for none.
    struct dragcase {
        const char* name;
        int button;       // held from (100, 100)
        float rotxbefore; // rotx before the drag
        int x, y;         // where the pointer moves
        float zoom, rotx, roty;
        int redraws;
    };
    // Zoom starts at 2.5 and changes by 0.01 per pixel of vertical movement: 50 down gives 3.0,
    // while 1000 up would give -7.5 and stops at 0. Rotation is one degree per pixel. rotx falls
    // back to 0 once it passes 360 either way, so 359 + 2 gives 0 but 359 + 1 stays 360; roty is
    // not wrapped, hence 5000. A sideways zoom drag still asks for a redraw, a rotation without
    // movement does not.
    const dragcase drags[] = {
        {"zoom 50 down", GLUT_RIGHT_BUTTON, 0, 100, 150, 3.0f, 0, 0, 1},
        {"zoom far up", GLUT_RIGHT_BUTTON, 0, 100, -900, 0, 0, 0, 1},
        {"zoom sideways", GLUT_RIGHT_BUTTON, 0, 180, 100, 2.5f, 0, 0, 1},
        {"rotate right", GLUT_LEFT_BUTTON, 0, 5100, 100, 2.5f, 0, 5000, 1},
        {"rotx past 360", GLUT_LEFT_BUTTON, 359, 100, 102, 2.5f, 0, 0, 1},
        {"rotx to 360", GLUT_LEFT_BUTTON, 359, 100, 101, 2.5f, 360, 0, 1},
        {"rotx past -360", GLUT_LEFT_BUTTON, -359, 100, 98, 2.5f, 0, 0, 1},
        {"rotate without moving", GLUT_LEFT_BUTTON, 0, 100, 100, 2.5f, 0, 0, 0},
        {"middle button", GLUT_MIDDLE_BUTTON, 0, 140, 160, 2.5f, 0, 0, 0},
    };
    for (const dragcase& c : drags) {
        SCOPED_TRACE(c.name);
        // The button is not released at the end of a case, so without this reset the next case
        // would start with it still held and with the old angles.
        resetstate();
        clear();
        // Has to follow the reset, which would overwrite it.
        v.rotx = c.rotxbefore;
        // The press stores (100, 100) as the point from which the following motion is measured.
        mouse(w, c.button, GLUT_DOWN, 100, 100);
        EXPECT_EQ(redraws, 0);
        motion(w, c.x, c.y);
        EXPECT_FLOAT_EQ(v.zoom, c.zoom);
        EXPECT_FLOAT_EQ(v.rotx, c.rotx);
        EXPECT_FLOAT_EQ(v.roty, c.roty);
        EXPECT_EQ(redraws, c.redraws);
        // The stored position follows the pointer even for the middle button, which neither turns
        // nor zooms.
        EXPECT_EQ(v.lastx, c.x);
        EXPECT_EQ(v.lasty, c.y);
        EXPECT_EQ(printed(), "");
    }
}

// With both buttons held, one motion from (10, 10) to (20, 30) does both jobs: 10 across goes to
// roty, 20 down goes to rotx and also adds 0.2 to the zoom. Each job asks for its own redraw,
// which makes two.
TEST_F(handlers, bothbuttonsturnandzoom)
{
    mouse(w, GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10);
    mouse(w, GLUT_RIGHT_BUTTON, GLUT_DOWN, 10, 10);
    motion(w, 20, 30);
    EXPECT_FLOAT_EQ(v.roty, 10);
    EXPECT_FLOAT_EQ(v.rotx, 20);
    EXPECT_FLOAT_EQ(v.zoom, 2.7f);
    EXPECT_EQ(redraws, 2);
    // A release stores its own position as well as ending the drag, so lastx becomes 25 without
    // any motion call.
    mouse(w, GLUT_LEFT_BUTTON, GLUT_UP, 25, 35);
    mouse(w, GLUT_RIGHT_BUTTON, GLUT_UP, 25, 35);
    EXPECT_EQ(v.rotating, 0);
    EXPECT_EQ(v.zooming, 0);
    EXPECT_EQ(v.lastx, 25);
    // No button is held now, so the angles, the zoom and the redraw count must stay as they were.
    motion(w, 90, 90);
    EXPECT_FLOAT_EQ(v.roty, 10);
    EXPECT_FLOAT_EQ(v.zoom, 2.7f);
    EXPECT_EQ(redraws, 2);
}

TEST_F(handlers, toggles)
{
    // startson is the flag's value in the initial state, from which the test derives the order of
    // the ON and OFF lines.
    struct togglecase {
        unsigned char key;
        int* flag;
        const char* what;
        bool startson;
    };
    const togglecase keys[] = {
        {'b', &v.culling, "Culling", true},
        {'c', &v.colouring, "Colouring", true},
        {'f', &v.filtering, "Texture Filtering", false},
        {'p', &v.polymode, "Polygon Mode", false},
        {'t', &v.texturing, "Texturing", true},
        {'w', &v.wireframe, "Wireframe", false},
    };
    for (const togglecase& c : keys) {
        // Runs each key in lower and upper case: 'b' - 'a' + 'A' is 'B'. The sum is an int, so it
        // is cast back to give both list elements the same type.
        for (unsigned char key : {c.key, static_cast<unsigned char>(c.key - 'a' + 'A')}) {
            SCOPED_TRACE(std::string(1, key));
            // Clears the output but not the state: two presses bring the flag back to its start,
            // so the upper-case round begins where the lower-case one did.
            clear();
            std::string first = std::string("\t") + c.what + (c.startson ? " OFF\n" : " ON\n");
            std::string second = std::string("\t") + c.what + (c.startson ? " ON\n" : " OFF\n");
            keyboard(w, key, 0, 0);
            EXPECT_EQ(printed(), first);
            EXPECT_EQ(*c.flag, c.startson ? 0 : 1);
            keyboard(w, key, 0, 0);
            EXPECT_EQ(printed(), first + second);
            EXPECT_EQ(*c.flag, c.startson ? 1 : 0);
            EXPECT_EQ(redraws, 2);
        }
    }
}

TEST_F(handlers, otherkeysdonothing)
{
    // Escape and Q are among the keys without a function, so neither may print a line or request a
    // redraw.
    for (unsigned char key : {'a', 'x', 'Q', ' ', '\x1b', '1'})
        keyboard(w, key, 0, 0);
    for (int key : {GLUT_KEY_F3, GLUT_KEY_F12, GLUT_KEY_LEFT, GLUT_KEY_INSERT})
        special(w, key, 0, 0);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(redraws, 0);
}

TEST_F(handlers, vertexmodeswitchespolygonmode)
{
    // V carries polygon mode along with it, while P on its own leaves vertex mode as it is.
    keyboard(w, 'V', 0, 0);
    EXPECT_EQ(printed(), "\tVertex Mode ON\n\tPolygon Mode ON\n");
    EXPECT_EQ(v.vertexmode, 1);
    EXPECT_EQ(v.polymode, 1);
    clear();
    keyboard(w, 'p', 0, 0);
    EXPECT_EQ(printed(), "\tPolygon Mode OFF\n");
    EXPECT_EQ(v.vertexmode, 1);
    clear();
    // Polygon mode is already off here and must be reported OFF again: V sets it to the new vertex
    // mode instead of flipping it, which would have turned it on.
    keyboard(w, 'v', 0, 0);
    EXPECT_EQ(printed(), "\tVertex Mode OFF\n\tPolygon Mode OFF\n");
    EXPECT_EQ(redraws, 1);
}

TEST_F(handlers, vertexsteps)
{
    // Outside vertex mode the step keys are ignored, without even a redraw.
    special(w, GLUT_KEY_F1, 0, 0);
    special(w, GLUT_KEY_F2, 0, 0);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(redraws, 0);
    v.vertexmode = v.polymode = 1;
    v.curpoly = 2;
    // At vertex 0 stepping back stays at 0 but still prints its line and asks for a redraw. The
    // four keys thus give vertices 0, 1, 2 and 1.
    special(w, GLUT_KEY_F2, 0, 0);
    special(w, GLUT_KEY_F1, 0, 0);
    special(w, GLUT_KEY_F1, 0, 0);
    special(w, GLUT_KEY_F2, 0, 0);
    EXPECT_EQ(printed(), "\tModel 0 Polygon 2 Vertex 0\n\tModel 0 Polygon 2 Vertex 1\n"
                         "\tModel 0 Polygon 2 Vertex 2\n\tModel 0 Polygon 2 Vertex 1\n");
    EXPECT_EQ(v.curvertex, 1);
    EXPECT_EQ(redraws, 4);
}

TEST_F(handlers, axeskeyprintsnothing)
{
    // The axes flag flips and a redraw is requested on each press, but unlike the letter toggles
    // this key reports nothing.
    special(w, GLUT_KEY_F5, 0, 0);
    EXPECT_EQ(v.showaxes, 1);
    special(w, GLUT_KEY_F5, 0, 0);
    EXPECT_EQ(v.showaxes, 0);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(redraws, 2);
}

TEST_F(handlers, polygonsteps)
{
    // Page Down has no effect until polygon mode is on.
    special(w, GLUT_KEY_PAGE_DOWN, 0, 0);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(redraws, 0);
    v.polymode = 1;
    special(w, GLUT_KEY_PAGE_UP, 0, 0);   // wraps to the last of 3
    special(w, GLUT_KEY_PAGE_DOWN, 0, 0); // wraps to 0
    special(w, GLUT_KEY_PAGE_DOWN, 0, 0);
    EXPECT_EQ(printed(), "\tModel 0 Polygon 2\n\tModel 0 Polygon 0\n\tModel 0 Polygon 1\n");
    EXPECT_EQ(redraws, 3);
}

TEST_F(handlers, modelsteps)
{
    // Polygon 2 and vertex 4 are set so that the steps show which of the two is adjusted to the
    // new model: the polygon is clamped, the vertex is left alone.
    v.curpoly = 2;
    v.curvertex = 4;
    special(w, GLUT_KEY_HOME, 0, 0); // wraps to model 2 of 5 polygons: curpoly stays
    EXPECT_EQ(v.curpoly, 2);
    special(w, GLUT_KEY_END, 0, 0); // wraps to model 0
    special(w, GLUT_KEY_END, 0, 0); // model 1 has one polygon: clamped
    EXPECT_EQ(printed(), "\tModel 2\n\tModel 0\n\tModel 1\n");
    EXPECT_EQ(v.curpoly, 0);
    EXPECT_EQ(v.curvertex, 4);
    EXPECT_EQ(redraws, 3);
    clear();
    // In polygon mode the status line of a model step also names the current polygon.
    v.polymode = 1;
    special(w, GLUT_KEY_END, 0, 0);
    EXPECT_EQ(printed(), "\tModel 2 Polygon 0\n");
}

// With no model the model keys have nothing to read or step through: they stay silent.
TEST_F(handlers, nomodel)
{
    // The state still points to the tables, which are now empty; the null pointer set further down
    // is the other way to have no model.
    t.models.clear();
    v.polymode = v.vertexmode = 1;
    for (int key : {GLUT_KEY_HOME, GLUT_KEY_END, GLUT_KEY_PAGE_UP, GLUT_KEY_PAGE_DOWN})
        special(w, key, 0, 0);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(v.curmodel, 0);
    // Vertex stepping works on the counters alone, so it goes on without a model.
    special(w, GLUT_KEY_F1, 0, 0);
    EXPECT_EQ(printed(), "\tModel 0 Polygon 0 Vertex 1\n");
    // With no tables at all the model key stays silent, while F still flips its flag and prints
    // its line.
    v.loaded = nullptr;
    special(w, GLUT_KEY_END, 0, 0);
    keyboard(w, 'f', 0, 0);
    EXPECT_EQ(printed(), "\tModel 0 Polygon 0 Vertex 1\n\tTexture Filtering ON\n");
}

// A model without polygons keeps curpoly at -1 in polygon mode; the next model with polygons
// starts again from its first one.
TEST_F(handlers, modelwithoutpolygons)
{
    t.models = {makemodel(2, 1), makemodel(0, 0)};
    v.polymode = 1;
    v.curpoly = 1;
    // Clamping polygon 1 to a model of 0 polygons gives 0 - 1 = -1.
    special(w, GLUT_KEY_END, 0, 0);
    EXPECT_EQ(v.curpoly, -1);
    // Both page keys keep -1 instead of wrapping, yet each still prints a line and asks for a
    // redraw.
    special(w, GLUT_KEY_PAGE_UP, 0, 0);
    EXPECT_EQ(v.curpoly, -1);
    special(w, GLUT_KEY_PAGE_DOWN, 0, 0);
    EXPECT_EQ(v.curpoly, -1);
    special(w, GLUT_KEY_HOME, 0, 0);
    EXPECT_EQ(v.curpoly, 0);
    EXPECT_EQ(printed(), "\tModel 1 Polygon -1\n\tModel 1 Polygon -1\n\tModel 1 Polygon -1\n"
                         "\tModel 0 Polygon 0\n");
    EXPECT_EQ(redraws, 4);
}

// Keys B, W and F change OpenGL itself; read it back from a real context.
class handlersgl : public handlers
{
  protected:
    void SetUp() override
    {
        std::string error;
        context = makeoffscreen(16, 16, error);
        // The skip returns before the base SetUp, so the stream stays null in that case.
        if (!context) GTEST_SKIP() << error;
        handlers::SetUp();
    }
    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too, and the base version would then close a null
        // stream.
        if (context) handlers::TearDown();
    }
    // Leaves the queried texture bound, so a test that checks the current binding has to read it
    // before calling this.
    static GLint filter(GLuint name, GLenum which)
    {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
        return value;
    }
    offscreenptr context;
};

TEST_F(handlersgl, cullingandwireframe)
{
    // GL starts with culling disabled, while the viewer's flag starts on. Enabling it here makes
    // the two agree, so that the first check sees a real change.
    glEnable(GL_CULL_FACE);
    keyboard(w, 'b', 0, 0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    keyboard(w, 'B', 0, 0);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    // GL returns two values for the polygon mode, front and back, so a single integer would be
    // overrun.
    GLint mode[2] = {};
    keyboard(w, 'w', 0, 0);
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    EXPECT_EQ(mode[1], GL_LINE);
    keyboard(w, 'W', 0, 0);
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    EXPECT_EQ(mode[1], GL_FILL);
}

// Filtering reaches every texture a material may own: names 1 to texcount, and up to the
// largest material count, since a table's texture can land on any material.
TEST_F(handlersgl, filtering)
{
    t.textures.emplace(2);
    t.texcount = 2;
    const GLuint last = 5; // the largest material count
    // Five materials exceed both the texture count of 2 and the other models' material counts, so
    // names 3 to 5 are reached only through the material count.
    t.models.push_back(makemodel(1, last));
    const std::uint8_t texel[4] = {};
    // Makes one texture more than the handler may touch: name 6 has to keep its filter.
    for (GLuint name = 1; name <= last + 1; ++name) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        // Set explicitly because GL's default magnification filter is already GL_LINEAR, which
        // would make the later check pass without the handler doing anything.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    keyboard(w, 'f', 0, 0);
    GLint bound = 0;
    // Read before filter() binds other names. The handler goes through the names in rising order
    // and leaves the last one, 5, bound.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(last));
    for (GLuint name = 1; name <= last; ++name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(filter(name, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(filter(name, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    }
    EXPECT_EQ(filter(last + 1, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    keyboard(w, 'F', 0, 0);
    for (GLuint name = 1; name <= last; ++name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(filter(name, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
        EXPECT_EQ(filter(name, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    }
    EXPECT_EQ(printed(), "\tTexture Filtering ON\n\tTexture Filtering OFF\n");
}

TEST_F(handlersgl, filteringwithouttexturetable)
{
    const std::uint8_t texel[4] = {};
    glBindTexture(GL_TEXTURE_2D, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Binding 0 makes any texture the handler might bind show up in the check below.
    glBindTexture(GL_TEXTURE_2D, 0);
    keyboard(w, 'f', 0, 0);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    // Without a texture table the flag and the status line change, but texture 1 keeps its filter.
    EXPECT_EQ(filter(1, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(printed(), "\tTexture Filtering ON\n");
}

} // namespace
