// What tavrik-view can draw over the model to find one's way about it: a grid on the ground
// plane and the joints as lines from parent to child. Called after drawview, in its viewport.
#pragma once

#include "gl/ds/view.h"

namespace tavrik::gl
{

struct guides {
    bool grid = false;   // the plane y = 0 of model space, in steps of a power of ten
    bool joints = false; // each placed node's origin, joined to its placed parent's
};

constexpr float gridcolour[3] = {0.45f, 0.45f, 0.45f};
constexpr float jointcolour[3] = {0.2f, 0.9f, 1.0f};

// The grid's step for what the camera frames: the power of ten that gives 5 to 50 steps across
// the ground from the origin to the far side of the framed sphere, both ways; 0 when that has
// no finite size.
float gridstep(const dscamera& c);

// Into the view's viewport of width x height: the grid where the model does not cover it (its
// X axis red, its Z axis blue), then the joints of the model shown in the pose drawn, over
// everything.
void drawguides(const dsview& v, const guides& g, int width, int height);

} // namespace tavrik::gl
