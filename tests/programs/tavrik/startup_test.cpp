// The viewer's start-up steps that need no window: the GL state, the texture pass with its
// "poly" listing, and the key help, in a headless context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/trace.h"
#include "gl/classic/setup.h"
#include "gl/egl/offscreen.h"
#include "programs/tavrik/startviewer.h"

using namespace tavrik::core;
using namespace tavrik::gl;
using namespace tavrik::programs;
using namespace tavrik::classic;

namespace
{

// Gives each test a headless GL context and a memory stream for the printed text. Without a
// context the test is skipped and the stream is never opened, which is why TearDown checks it
// first.
class startup : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        context = makeoffscreen(16, 16, error);
        if (!context) GTEST_SKIP() << error;
        out = open_memstream(&buf, &len);
    }
    void TearDown() override
    {
        if (!out) return;
        std::fclose(out);
        std::free(buf);
    }
    // Flushes by itself, so the functions under test need not do so for their text to be seen.
    std::string printed()
    {
        std::fflush(out);
        return std::string(buf, len);
    }
    offscreenptr context;
    std::FILE* out = nullptr;
    char* buf = nullptr;
    std::size_t len = 0;
};

// The parentheses matter: braces would build a two-character string from the values 67 and '='.
const std::string equals(67, '=');

polyinfo makepoly(const char* name, int matid)
{
    polyinfo p;
    p.name = name;
    p.matid = matid;
    return p;
}

matinfo makemat(const char* texname, const char* palname)
{
    matinfo m;
    m.texname = texname;
    m.palname = palname;
    return m;
}

TEST_F(startup, glstate)
{
    setglstate();
    for (GLenum cap : {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_CULL_FACE, GL_ALPHA_TEST})
        EXPECT_TRUE(glIsEnabled(cap)) << cap;
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLint func = 0;
    // The reference starts at -1, so reading back 0 proves that the query wrote it.
    GLfloat ref = -1, clear[4] = {};
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // Greater than 0 means that a fully transparent fragment is dropped and one with any alpha
    // above 0 is kept.
    EXPECT_EQ(func, GL_GREATER);
    EXPECT_EQ(ref, 0.0f);
    EXPECT_FLOAT_EQ(clear[0], 0.2f);
    EXPECT_FLOAT_EQ(clear[1], 0.2f);
    EXPECT_FLOAT_EQ(clear[2], 0.2f);
    EXPECT_FLOAT_EQ(clear[3], 0.0f);
}

TEST_F(startup, notexturetable)
{
    tables t;
    // The model has a polygon with a valid material, so the empty output is due to the absent
    // texture table alone; not even the separator lines appear.
    t.models.resize(1);
    t.models[0].polys = {makepoly("p", 0)};
    t.models[0].mats = {makemat("t", "p")};
    texturepass(t, out);
    EXPECT_EQ(printed(), "");
}

// Each model's textures are made before its polygons are listed; a polygon without a material
// gets no line but still counts; a material without a texture shows the model's own names.
TEST_F(startup, texturepasslisting)
{
    tables t;
    // An empty table is enough to switch the pass on; no texture has to be found for the names to
    // be listed.
    t.textures.emplace();
    t.models.resize(2);
    t.models[0].name = "first";
    t.models[0].mats = {makemat("wood", "wood_pl"), makemat("", "")};
    // The ids are out of order on purpose: 'lid' takes material 1 with its empty names, 'box'
    // takes material 0. 'bare' has -1 and is left out, so the listed numbers go from 0 to 2.
    t.models[0].polys = {makepoly("lid", 1), makepoly("bare", -1), makepoly("box", 0)};
    t.models[1].name = "second";
    t.models[1].mats = {makemat("stone", "")};
    t.models[1].polys = {makepoly("wall", 0)};
    texturepass(t, out);
    // The separator lines enclose the listing of all models once, while the polygon numbers start
    // again at 0 for each model.
    EXPECT_EQ(printed(), equals +
                             "\n"
                             "DEBUG: making texture for model 'first'...\n"
                             "poly 0 'lid': matid = 1, texname = '', palname = ''\n"
                             "poly 2 'box': matid = 0, texname = 'wood', palname = 'wood_pl'\n"
                             "DEBUG: making texture for model 'second'...\n"
                             "poly 0 'wall': matid = 0, texname = 'stone', palname = ''\n" +
                             equals + "\n");
}

// The readers refuse such a polygon; the listing still never reads past the materials.
TEST_F(startup, matidbeyondmaterials)
{
    tables t;
    t.textures.emplace();
    t.models.resize(1);
    t.models[0].name = "m";
    t.models[0].mats = {makemat("a", "b")};
    // With one material, id 1 is the first one past the end. -7 is negative too, but only -1 means
    // no material, so it gets a message where -1 would be passed over silently.
    t.models[0].polys = {makepoly("far", 1), makepoly("neg", -7)};
    texturepass(t, out);
    EXPECT_EQ(printed(), equals +
                             "\nDEBUG: making texture for model 'm'...\n"
                             "poly 0 'far': matid = 1, no such material\n"
                             "poly 1 'neg': matid = -7, no such material\n" +
                             equals + "\n");
}

TEST_F(startup, keyhelp)
{
    // The text is compared as a whole, so the order of the lines is fixed along with their
    // wording.
    printkeyhelp(out);
    EXPECT_EQ(printed(), " - Hold left mouse button to rotate\n"
                         " - Hold right mouse button to zoom\n"
                         " - T toggles texturing\n"
                         " - C toggles vertex colours\n"
                         " - W toggles wireframe\n"
                         " - B toggles backface culling\n"
                         " - F toggles texture filtering\n"
                         " - P toggles polygon mode\n");
}

} // namespace
