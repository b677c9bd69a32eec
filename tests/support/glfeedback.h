// Headless OpenGL for the tests: one offscreen context, what a drawing hands to OpenGL
// (feedback mode) and the pixels it leaves.
#pragma once

#include <GL/gl.h>

#include <functional>
#include <vector>

#include "classic/records.h"

constexpr int glsize = 256; // the offscreen framebuffer is glsize x glsize

// Makes the test's offscreen context current (one per process); false when EGL gives
// none, with the reason added as a test failure.
bool usecontext();

struct fbvertex {
    float x, y, z, w; // window coordinates
    float r, g, b, a; // colour
    float s, t, p, q; // texture coordinates, after the texture matrix
};
struct fbitem {
    GLenum token; // GL_POLYGON_TOKEN, GL_LINE_TOKEN, GL_BITMAP_TOKEN, ...
    std::vector<fbvertex> vertices;
};

// Runs `draw` in feedback mode and returns every item that reached OpenGL.
std::vector<fbitem> feedback(const std::function<void()>& draw);
// Only the polygons among them, in order.
std::vector<fbitem> polygons(const std::vector<fbitem>& items);

// The framebuffer's pixel at (x, y), y counted from the bottom row.
tavrik::core::rgba pixelat(int x, int y);
std::vector<tavrik::core::rgba> readframe(); // all glsize x glsize pixels, bottom row first

// True when no glBegin is left open: a glBegin then fails with GL_INVALID_OPERATION.
bool nogroupopen();
