// The DS view's camera: it frames a model's rest-pose box from the front and above, and orbits,
// zooms and pans about the box's centre. Used by the view and by the programs' controls.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "ds/scene/records.h"
#include "ds/scene/texgen.h"

namespace tavrik::gl
{

constexpr float fieldofview = 45.0f; // degrees across the window's narrower side
using ds::defaultpitch;              // degrees above the front (+Z)
constexpr int maxzoomsteps = 2000;   // zoomfactor's range: 2^-20 to 2^20

struct dscamera {
    glm::vec3 centre{0.0f};     // the box's centre, looked at and orbited about
    float radius = 1.0f;        // the box's bounding sphere; never 0
    float yaw = 0;              // degrees about Y, from the front
    float pitch = defaultpitch; // degrees about X, from level
    float zoom = 1;             // factor of the distance at which the sphere fits the window
    glm::vec2 pan{0.0f};        // where the centre sits in view space, in model units
};

// The default view of a box; a model with no box is framed as a unit sphere at the origin.
// Boxes of no size and boxes beyond 1e30 are framed by finite numbers too.
dscamera framebox(const std::optional<ds::extents>& box);
// The camera's distance from the centre, at most 1e33.
double cameradistance(const dscamera& c);
// Model space to view space (the camera looks down -Z).
glm::mat4 viewmatrix(const dscamera& c);
// A perspective projection for a width x height picture, keeping its aspect ratio, with the
// near and far planes about the bounding sphere.
glm::mat4 projectionmatrix(const dscamera& c, int width, int height);

// 2^(steps / 100): what the window's zoom steps (pixels of right drag, wheel clicks) give.
float zoomfactor(int steps);
// Moves the centre with the pointer: `dx`, `dy` pixels (y down) in a width x height picture.
void panby(dscamera& c, int dx, int dy, int width, int height);

} // namespace tavrik::gl
