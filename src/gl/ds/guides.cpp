// The grid and the joints, drawn without the program in fixed-function lines; the GL state they
// change is put back.
#include "gl/ds/guides.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "gl/ds/gl.h"

namespace tavrik::gl
{

namespace
{

constexpr int leaststeps = 5; // across the framed part of the ground

// How far from the origin the framed part of the ground reaches.
double groundreach(const dscamera& c)
{
    // Height does not count, since the grid lies in y = 0. A centre at x = 3, z = -7 with radius 2
    // reaches 9.
    return std::max(std::abs(static_cast<double>(c.centre.x)),
                    std::abs(static_cast<double>(c.centre.z))) +
           c.radius;
}

void drawgrid(const dscamera& c)
{
    const double step = gridstep(c);
    // Also keeps the division below from a step of 0.
    if (step <= 0) return;
    // Rounded up so that the grid covers the whole reach: a reach of 30 with step 10 gives n = 3.
    // The choice of step keeps n to about 25 at most.
    const int n = static_cast<int>(std::ceil(groundreach(c) / step));
    const double half = n * step;
    glDepthFunc(GL_LEQUAL);
    // The grid is tested against the model's depth but leaves that depth unchanged.
    glDepthMask(GL_FALSE);
    glColor3fv(gridcolour);
    // clang-format off
    glBegin(GL_LINES);
        for (int k = -n; k <= n; ++k) {
            // The two lines through the origin are left to the coloured axes below.
            if (k == 0) continue;
            const double at = k * step;
            glVertex3d(at, 0, -half);
            glVertex3d(at, 0, half);
            glVertex3d(-half, 0, at);
            glVertex3d(half, 0, at);
        }
        glColor3f(0.8f, 0.25f, 0.25f);
        glVertex3d(-half, 0, 0);
        glVertex3d(half, 0, 0);
        glColor3f(0.25f, 0.4f, 0.9f);
        glVertex3d(0, 0, -half);
        glVertex3d(0, 0, half);
    glEnd();
    // clang-format on
    glDepthMask(GL_TRUE);
}

void drawjoints(const ds::scenemodel& m)
{
    // The fourth column of the world matrix is its translation, which is where the node's origin
    // lands.
    const auto origin = [&](std::size_t i) { return glm::vec3(m.nodes[i].world[3]); };
    glDisable(GL_DEPTH_TEST);
    glColor3fv(jointcolour);
    // clang-format off
    glBegin(GL_LINES);
        for (std::size_t i = 0; i < m.nodes.size(); ++i) {
            const int up = m.nodes[i].parent;
            // A root, a parent index out of range or an unplaced end gives no line; a placed node
            // still gets its point below.
            if (up < 0 || static_cast<std::size_t>(up) >= m.nodes.size() || !m.nodes[i].placed ||
                !m.nodes[static_cast<std::size_t>(up)].placed)
                continue;
            glVertex3fv(glm::value_ptr(origin(static_cast<std::size_t>(up))));
            glVertex3fv(glm::value_ptr(origin(i)));
        }
    glEnd();
    // GL does not accept a point size between glBegin and glEnd, so it is set between the two
    // blocks.
    glPointSize(5);
    glBegin(GL_POINTS);
        for (std::size_t i = 0; i < m.nodes.size(); ++i)
            if (m.nodes[i].placed) glVertex3fv(glm::value_ptr(origin(i)));
    glEnd();
    // clang-format on
}

} // namespace

float gridstep(const dscamera& c)
{
    const double reach = groundreach(c);
    // Tested first because the logarithm of 0 is not finite.
    if (!std::isfinite(reach) || reach <= 0) return 0;
    // A reach of 9 gives 18 / 5 = 3.6, rounded down to step 1 and 18 steps across; a reach of 30
    // gives 12, so step 10 and 6 steps.
    return static_cast<float>(std::pow(10.0, std::floor(std::log10(2 * reach / leaststeps))));
}

void drawguides(const dsview& v, const guides& g, int width, int height)
{
    // With no models there is none for v.model to index, so the grid is left out too.
    if ((!g.grid && !g.joints) || v.s.models.empty()) return;
    glUseProgram(0);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_POINT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // clang-format off
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
        // Takes the size of the view's own picture, so that the lines fall in place over the
        // model.
        glLoadMatrixf(glm::value_ptr(projectionmatrix(v.camera, width, height)));
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
            glLoadMatrixf(glm::value_ptr(viewmatrix(v.camera)));
            // The grid goes first because drawjoints turns off the depth test that it needs.
            if (g.grid) drawgrid(v.camera);
            if (g.joints) drawjoints(v.s.models[static_cast<std::size_t>(v.model)]);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // clang-format on
    glPopAttrib();
}

} // namespace tavrik::gl
