// Tests of maketexture in a headless OpenGL context: names, uploaded texels read back,
// filters, trace lines, the mirrored size and the released buffers.
#include "core/decode.h"
#include "gl/classic/maketexture.h"
#include "gl/egl/offscreen.h"
#include "support/capture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

using namespace tavrik::core;
using namespace tavrik::gl;
using namespace tavrik::classic;

namespace
{

// Runs f with the trace going into a string, which it returns.
// What `f` prints to the sink it is given.
template <class F> std::string capture(F f)
{
    // The text is taken after `f` has returned, so it holds the whole trace.
    tracecapture c;
    f(c.sink());
    return c.text();
}

std::vector<rgba> readback(GLuint name, int width, int height)
{
    // The odd fill value keeps a read that writes nothing from passing as a black or empty image.
    // The size must be that of the uploaded texture, mirrored size included, because glGetTexImage
    // writes the whole level whatever the buffer holds.
    std::vector<rgba> texels(std::size_t(width * height), rgba{1, 2, 3, 4});
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

GLint texparam(GLuint name, GLenum param)
{
    // 0 is not a filter value, so a failed query cannot pass for GL_NEAREST.
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexParameteriv(GL_TEXTURE_2D, param, &v);
    return v;
}

// Opaque colours that differ for each index up to 1023, so a wrong palette index shows. Entry 33
// is red 8, green 8, blue 64.
std::vector<rgba> ramp(std::size_t n)
{
    std::vector<rgba> pal;
    for (std::size_t k = 0; k < n; ++k)
        pal.push_back({std::uint8_t(8 * (k % 32)), std::uint8_t(8 * (k / 32)), 64, 255});
    return pal;
}

// Repeatable filler. The seed sets materials apart, and the XOR with i >> 3 varies the pattern
// every eight bytes. With seed 4, byte 8 is (296 + 4) ^ 1 = 301, cut to 45.
std::vector<std::uint8_t> bytes(std::size_t n, unsigned seed)
{
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::uint8_t((i * 37 + seed) ^ (i >> 3));
    return out;
}

matinfo material(const char* texname, const char* palname, int format, int width, int height,
                 int repeat)
{
    // Bits per texel, indexed by format, which must lie in 0 to 7. A 16x8 image of format 3 takes
    // 128 * 4 / 8 = 64 bytes.
    static const int bits[] = {0, 8, 2, 4, 8, 2, 8, 16};
    matinfo m;
    m.texname = texname;
    m.palname = palname;
    m.format = std::uint16_t(format);
    m.width = width;
    m.height = height;
    m.repeat = std::uint16_t(repeat);
    m.texsize = std::uint32_t(width * height * bits[format] / 8);
    m.texdata = bytes(m.texsize, unsigned(format));
    // Format 5 stores 4x4 blocks of four bytes each; half of texsize gives two more bytes per
    // block. Format 7 holds its colours directly and gets no palette.
    if (format == 5) m.spdata = bytes(m.texsize / 2, 7);
    if (format != 7) m.paldata = ramp(format == 5 ? 64 : 256);
    m.color0 = 1;
    return m;
}

class maketexturegl : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        // Each test gets a context of its own, so texture names start out unused and the tests can
        // expect fixed ones. The member keeps it alive until the test ends.
        context = makeoffscreen(16, 16, error);
        if (!context) GTEST_SKIP() << "no headless OpenGL: " << error;
    }
    offscreenptr context;
};

TEST_F(maketexturegl, uploadsdecodedimages)
{
    modelinfo model;
    model.name = "box";
    model.mats.push_back(matinfo{}); // no texture: skipped, name 1 stays free
    model.mats.back().texname = "untextured";
    for (int format = 1; format <= 7; ++format)
        model.mats.push_back(material("tex", "pal", format, 16, 8,
                                      format == 2   ? 7
                                      : format == 5 ? 11
                                      : format == 3 ? 15
                                                    : 0));
    // Decoded before maketexture runs, which frees the source bytes and overwrites width and
    // height with the mirrored size.
    std::vector<image> expect;
    for (const matinfo& m : model.mats)
        expect.push_back(m.format ? decodematerial(m) : image{});

    int result = 0;
    std::string out = capture([&](tracesink out) { result = maketexture(model, out); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Has to come before any readback of that name, since binding an unused name would create the
    // texture.
    EXPECT_FALSE(glIsTexture(1));

    for (std::size_t i = 1; i < model.mats.size(); ++i) {
        SCOPED_TRACE(formatname(model.mats[i].format));
        const matinfo& m = model.mats[i];
        // The name is the material's index plus 1. Skipped materials still use up their number, so
        // material 1 has name 2.
        GLuint name = GLuint(i + 1);
        EXPECT_EQ(m.width, expect[i].width);
        EXPECT_EQ(m.height, expect[i].height);
        EXPECT_EQ(readback(name, m.width, m.height), expect[i].texels);
        EXPECT_EQ(texparam(name, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
        EXPECT_EQ(texparam(name, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
        // Zero capacity shows that the memory was given back, which clear() alone would not do.
        // spdata is kept, and format 5 is the one that has any.
        EXPECT_TRUE(m.texdata.empty() && m.texdata.capacity() == 0);
        EXPECT_TRUE(m.paldata.empty() && m.paldata.capacity() == 0);
        EXPECT_EQ(m.spdata.empty(), m.format != 5);
    }
    // Bit 2 of repeat goes with a doubled width and bit 3 with a doubled height: 7 doubles the
    // width, 11 the height and 15 both.
    EXPECT_EQ(model.mats[2].width, 32);  // 4-Color, repeat 7
    EXPECT_EQ(model.mats[3].height, 16); // 16-Color, repeat 15
    EXPECT_EQ(model.mats[3].width, 32);
    EXPECT_EQ(model.mats[5].height, 16); // 4x4-Texel, repeat 11

    // The brackets show the size after mirroring, while texsize and pixelnum describe the source:
    // 4-Color prints [32,8], but 16 * 8 = 128 texels and 128 * 2 / 8 = 0x20 bytes.
    const std::string expectout = "DEBUG: making texture for model 'box'...\n"
                                  "convert matid = 1\n\ttex 'tex': A3I5 [16,8] texsize = "
                                  "00000080\n\tpal 'pal': pixelnum = 128, repeat = 00\n"
                                  "convert matid = 2\n\ttex 'tex': 4-Color [32,8] texsize = "
                                  "00000020\n\tpal 'pal': pixelnum = 128, repeat = 07\n"
                                  "convert matid = 3\n\ttex 'tex': 16-Color [32,16] texsize = "
                                  "00000040\n\tpal 'pal': pixelnum = 128, repeat = 0f\n"
                                  "convert matid = 4\n\ttex 'tex': 256-Color [16,8] texsize = "
                                  "00000080\n\tpal 'pal': pixelnum = 128, repeat = 00\n"
                                  "convert matid = 5\n\ttex 'tex': 4x4-Texel [16,16] texsize = "
                                  "00000020\n\tpal 'pal': pixelnum = 128, repeat = 0b\n"
                                  "convert matid = 6\n\ttex 'tex': A5I3 [16,8] texsize = "
                                  "00000080\n\tpal 'pal': pixelnum = 128, repeat = 00\n"
                                  "convert matid = 7\n\ttex 'tex': Direct Texture [16,8] texsize = "
                                  "00000100\n\tpal 'pal': pixelnum = 128, repeat = 00\n";
    EXPECT_EQ(out, expectout);
}

// A second model's material 0 takes texture name 1 again; its image replaces the first.
TEST_F(maketexturegl, namesstartagainpermodel)
{
    modelinfo first, second;
    first.name = "first";
    second.name = "second";
    // The two materials differ in size and format, so a leftover of the first image could not
    // match the second.
    first.mats.push_back(material("a", "a", 4, 8, 8, 0));
    second.mats.push_back(material("b", "b", 7, 16, 8, 0));
    image expect = decodematerial(second.mats[0]);
    std::string out = capture([&](tracesink out) {
        maketexture(first, out);
        maketexture(second, out);
    });
    EXPECT_NE(out.find("DEBUG: making texture for model 'second'...\nconvert matid = 0\n"),
              std::string::npos);
    EXPECT_EQ(readback(1, 16, 8), expect.texels);
    // The second model must not have moved on to the next free name.
    EXPECT_FALSE(glIsTexture(2));
}

// A model without any textured material prints only its first line.
TEST_F(maketexturegl, notexture)
{
    modelinfo model;
    model.name = "plain";
    // Default materials have no texture, so neither gives a "convert" line.
    model.mats.resize(2);
    model.mats[1].paldata = ramp(4); // a palette bound to a material without texture stays
    std::string out = capture([&](tracesink out) { EXPECT_EQ(maketexture(model, out), 1); });
    EXPECT_EQ(out, "DEBUG: making texture for model 'plain'...\n");
    EXPECT_EQ(model.mats[1].paldata.size(), 4u);
}

} // namespace
