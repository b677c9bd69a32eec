// drawscene and the picture checks of the DS view's tests.
#include "support/dsdrawtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ds/scene/loadscene.h"
#include "gl/ds/play.h"
#include "support/glfeedback.h"

using namespace tavrik::ds;
using namespace tavrik::gl;
using namespace tavrik::core;

// Draws a scene through the DS view into pictures and offers the colour checks that tests make on
// them. drawframes keeps one view for all its steps, so each step builds on the state left by the
// one before, and every frame keeps its picture, camera and GL error. With that camera, at finds
// the pixel where a model point landed, and near and looks compare its colour. drawscene is the
// case of a single step.
rgba frame::at(glm::vec3 p) const
{
    const glm::vec4 clip =
        projectionmatrix(camera, pic.width, pic.height) * viewmatrix(camera) * glm::vec4(p, 1.0f);
    // Maps -1..1 to pixels, with y flipped because row 0 is the top: in a 200 x 200 picture, 0.5
    // in both directions gives x 150 and y 50.
    const int x = static_cast<int>((clip.x / clip.w + 1) / 2 * pic.width);
    const int y = static_cast<int>((1 - clip.y / clip.w) / 2 * pic.height);
    // Points outside the picture give transparent black.
    if (x < 0 || y < 0 || x >= pic.width || y >= pic.height) return rgba{0, 0, 0, 0};
    return pic.at(x, y);
}

std::optional<scene> loadfixture(const bytes& file)
{
    tavrik::core::result<scene> s = loadscenebytes(file, std::nullopt);
    EXPECT_TRUE(s) << s.error().text;
    return std::move(s).value();
}

frame drawscene(scene s, const std::function<void(dsview&)>& setup)
{
    std::vector<frame> f = drawframes(std::move(s), {}, {setup});
    // The list is empty when there was no context or the DS context could not be made.
    return f.empty() ? frame{} : f[0];
}

std::vector<frame> drawframes(scene s, const std::vector<animfile>& files,
                              const std::vector<std::function<void(dsview&)>>& steps)
{
    std::vector<frame> out;
    if (!usecontext()) return out;
    std::string error;
    // like the context, kept to the end of the test program
    static dscontext* gl = makedscontext(error).release();
    if (!gl) {
        ADD_FAILURE() << error;
        return out;
    }
    // Clears errors left from earlier, so that the first frame reports only its own.
    while (glGetError() != GL_NO_ERROR) {
    }
    {
        dsview v;
        std::vector<std::string> warnings;
        // Has to come before startview, which is given the scene by move.
        std::vector<modelanims> anims = bindall(s, files, true, warnings);
        startview(v, std::move(s), 0, std::move(anims));
        for (const auto& step : steps) {
            frame f;
            if (step) step(v);
            drawview(*gl, v, glsize, glsize);
            // Copied after drawing, so that it holds whatever the step and drawview made of the
            // camera.
            f.camera = v.camera;
            // Read before readframe, so the error belongs to the step and the drawing.
            f.error = glGetError();
            std::vector<rgba> rows = readframe();
            f.pic.width = f.pic.height = glsize;
            // Takes the last row first, since OpenGL reads rows from the bottom up and the picture
            // runs from the top down.
            for (int y = glsize - 1; y >= 0; --y)
                f.pic.pixels.insert(f.pic.pixels.end(), rows.begin() + y * glsize,
                                    rows.begin() + (y + 1) * glsize);
            out.push_back(std::move(f));
        }
    }
    // what dropping the view's GL objects leaves counts for the last frame
    if (!out.empty() && out.back().error == GL_NO_ERROR) out.back().error = glGetError();
    return out;
}

// Blends one channel, rounding to nearest: 0.5 of 255 over 0 is 127.5 and gives 128.
std::uint8_t mix(float a, int top, int under)
{
    return static_cast<std::uint8_t>(std::lround(a * top + (1 - a) * under));
}

// Alpha is not compared, and a difference of exactly the tolerance still passes.
bool near(rgba a, rgba b, int tolerance)
{
    auto close = [&](int x, int y) { return std::abs(x - y) <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

::testing::AssertionResult looks(rgba got, rgba want, int tolerance)
{
    if (near(got, want, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << int(got.r) << " " << int(got.g) << " " << int(got.b) << ", want "
           << int(want.r) << " " << int(want.g) << " " << int(want.b);
}

// Counts pixels that differ from the background in any colour channel; geometry drawn in exactly
// that colour goes uncounted.
std::size_t drawn(const picture& p)
{
    std::size_t n = 0;
    for (const rgba& c : p.pixels)
        n += near(c, background, 0) ? 0 : 1;
    return n;
}

// Looks only at the outermost rows and columns; a model that reaches one of them may be cut off by
// the picture's edge.
bool borderclear(const picture& p)
{
    for (int i = 0; i < p.width; ++i)
        if (!near(p.at(i, 0), background, 0) || !near(p.at(i, p.height - 1), background, 0))
            return false;
    for (int i = 0; i < p.height; ++i)
        if (!near(p.at(0, i), background, 0) || !near(p.at(p.width - 1, i), background, 0))
            return false;
    return true;
}
