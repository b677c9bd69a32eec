// framebox, the view and projection matrices, zoom and pan: finite for any box, the box
// centred and inside the picture.
#include <gtest/gtest.h>

#include <cmath>

#include "gl/ds/camera.h"

using namespace tavrik::gl;
using namespace tavrik::ds;

namespace
{

// Looks at all 16 elements, as one NaN or infinity is enough to spoil a picture.
bool finite(const glm::mat4& m)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

// Normalised device coordinates of `p` (x, y in -1..1 inside the picture) and w.
glm::vec3 project(const dscamera& c, int width, int height, glm::vec3 p)
{
    // Dividing by a negative w mirrors a point behind the camera, which could then seem to lie
    // inside the picture. That is why w is returned and the tests check it as well.
    const glm::vec4 clip = projectionmatrix(c, width, height) * viewmatrix(c) * glm::vec4(p, 1.0f);
    return glm::vec3(clip.x / clip.w, clip.y / clip.w, clip.w);
}

struct boxcase {
    const char* name;
    std::optional<extents> box;
    bool sane; // small enough that floats show its corners apart from its centre
};
// The extremes aim at float limits: 1e20 squared overflows, the width of the 3e38 box is already
// infinite, and 1e-40 is below the smallest normal float. For boxes that are not sane, the test
// asks for finite matrices and a positive radius, nothing more.
const boxcase boxes[] = {
    {"no box", std::nullopt, true},
    {"unit cube", extents{glm::vec3(-1), glm::vec3(1)}, true},
    {"tiny", extents{glm::vec3(-1e-4f), glm::vec3(1e-4f)}, true},
    {"flat and far off", extents{glm::vec3(1e4f, 0, 0), glm::vec3(1e4f + 3, 2, 0)}, true},
    {"huge", extents{glm::vec3(-1e20f), glm::vec3(1e20f)}, true},
    {"a point at the origin", extents{glm::vec3(0), glm::vec3(0)}, false},
    {"a point far off", extents{glm::vec3(1e20f), glm::vec3(1e20f)}, false},
    {"beyond 1e30", extents{glm::vec3(-3e38f), glm::vec3(3e38f)}, false},
    {"subnormal", extents{glm::vec3(0), glm::vec3(1e-40f)}, false},
};

} // namespace

TEST(framebox, finiteandcentredforanybox)
{
    // 0x0 stands for a window without area, where a plain width / height would be 0 / 0.
    const std::pair<int, int> sizes[] = {{512, 512}, {800, 400}, {300, 900}, {0, 0}};
    for (const boxcase& b : boxes) {
        SCOPED_TRACE(b.name);
        for (auto [w, h] : sizes) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            for (float zoom : {1.0f, 0.0f, 1e6f, 1e9f}) {
                dscamera c = framebox(b.box);
                c.zoom = zoom;
                EXPECT_GT(c.radius, 0);
                EXPECT_TRUE(finite(viewmatrix(c)));
                EXPECT_TRUE(finite(projectionmatrix(c, w, h)));
            }
            // A fresh camera, because the loop above changed the zoom of its own ones. The picture
            // checks below hold for the zoom that framebox sets.
            dscamera c = framebox(b.box);
            if (!b.sane) continue;
            glm::vec3 centre = project(c, w, h, c.centre);
            EXPECT_NEAR(centre.x, 0, 1e-3);
            EXPECT_NEAR(centre.y, 0, 1e-3);
            EXPECT_GT(centre.z, 0);
            if (!b.box) continue;
            // every corner inside the picture, with a margin
            for (int k = 0; k < 8; ++k) {
                // The bits of k choose max over min for x, y and z: k = 5 takes max x, min y and
                // max z.
                glm::vec3 corner((k & 1 ? b.box->max : b.box->min).x,
                                 (k & 2 ? b.box->max : b.box->min).y,
                                 (k & 4 ? b.box->max : b.box->min).z);
                glm::vec3 p = project(c, w, h, corner);
                EXPECT_GT(p.z, 0);
                EXPECT_LT(std::abs(p.x), 0.95f) << k;
                EXPECT_LT(std::abs(p.y), 0.95f) << k;
                // and in front of the far plane, behind the near one
                const glm::vec4 clip =
                    projectionmatrix(c, w, h) * viewmatrix(c) * glm::vec4(corner, 1.0f);
                // project() gives no depth, so the clip position is computed again. Strictly
                // between -1 and 1 means neither plane cuts the corner.
                EXPECT_LT(std::abs(clip.z / clip.w), 1.0f) << k;
            }
        }
    }
}

TEST(framebox, looksfromthefrontandabove)
{
    // The box is centred on the origin, so the length of the eye vector is the camera distance
    // itself.
    dscamera c = framebox(extents{glm::vec3(-1), glm::vec3(1)});
    // the camera sits on +Z, 30 degrees up: the eye is where the view puts the origin
    const glm::vec3 eye = glm::vec3(glm::inverse(viewmatrix(c)) * glm::vec4(0, 0, 0, 1));
    EXPECT_NEAR(eye.x, 0, 1e-5);
    EXPECT_NEAR(std::atan2(eye.y, eye.z), 3.14159265f / 6, 1e-5);
    EXPECT_NEAR(glm::length(eye), cameradistance(c), 1e-4);
    // A larger zoom moves the camera away: 2 doubles the distance. `eye` still holds the position
    // from before the change.
    c.zoom = 2;
    EXPECT_NEAR(glm::length(glm::vec3(glm::inverse(viewmatrix(c)) * glm::vec4(0, 0, 0, 1))),
                2 * glm::length(eye), 1e-4);
}

TEST(zoomfactor, doublesevery100stepswithinitsrange)
{
    // The factor is 2 to the power steps / 100, so -200 gives 1/4. Beyond maxzoomsteps in either
    // direction the count is clamped, which keeps huge values from overflowing the factor or
    // taking it to 0.
    EXPECT_EQ(zoomfactor(0), 1.0f);
    EXPECT_FLOAT_EQ(zoomfactor(100), 2.0f);
    EXPECT_FLOAT_EQ(zoomfactor(-200), 0.25f);
    EXPECT_EQ(zoomfactor(1 << 30), zoomfactor(maxzoomsteps));
    EXPECT_EQ(zoomfactor(-(1 << 30)), zoomfactor(-maxzoomsteps));
}

TEST(panby, movesthecentrewiththepointer)
{
    for (auto [w, h] : {std::pair{512, 512}, {800, 400}, {300, 900}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        dscamera c = framebox(extents{glm::vec3(-3), glm::vec3(5)});
        // The pan leaves c.centre as the point to follow: it must show up 40 pixels right of the
        // middle and 25 above it, at (296, 231) in a 512x512 picture.
        panby(c, 40, -25, w, h);
        glm::vec3 p = project(c, w, h, c.centre);
        EXPECT_NEAR((p.x + 1) / 2 * w, w / 2.0 + 40, 0.01);
        // Pixel rows count downwards while device y points up, hence 1 - p.y.
        EXPECT_NEAR((1 - p.y) / 2 * h, h / 2.0 - 25, 0.01);
    }
}
