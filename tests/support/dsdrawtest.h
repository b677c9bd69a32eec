// Drawing a scene headless for the DS view's tests: one frame of drawview in the tests'
// offscreen context, read back with the camera it was drawn from.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ds/anim/records.h"
#include "gl/ds/view.h"
#include "support/picture.h"
#include "writer.h"

struct frame {
    picture pic; // top row first
    tavrik::gl::dscamera camera;
    GLenum error = GL_NO_ERROR; // the first GL error the frame left
    // The pixel where the model-space point `p` lands.
    tavrik::core::rgba at(glm::vec3 p) const;
};

// The scene of a fixture file; fails the test when it does not load.
std::optional<tavrik::ds::scene> loadfixture(const bytes& file);
// One frame of the first model, with `setup` changing the view first.
frame drawscene(tavrik::ds::scene s, const std::function<void(tavrik::gl::dsview&)>& setup = {});
// Frames of one view of the first model, with the animations of `files` bound: each step
// changes the view, then a frame is drawn.
std::vector<frame> drawframes(tavrik::ds::scene s, const std::vector<tavrik::ds::animfile>& files,
                              const std::vector<std::function<void(tavrik::gl::dsview&)>>& steps);

constexpr tavrik::core::rgba background{51, 51, 51, 255};
// Within `tolerance` in red, green and blue.
bool near(tavrik::core::rgba a, tavrik::core::rgba b, int tolerance = 2);
// near, for an assertion: says both colours when they differ.
::testing::AssertionResult looks(tavrik::core::rgba got, tavrik::core::rgba want,
                                 int tolerance = 2);
// A channel of `top` blended at alpha `a` over `under`.
std::uint8_t mix(float a, int top, int under);
// Pixels that are not the background.
std::size_t drawn(const picture& p);
// True when every pixel of the outermost rows and columns is the background.
bool borderclear(const picture& p);
