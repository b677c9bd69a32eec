// A current desktop OpenGL context without any window or X server, through EGL on Mesa;
// used by tavrik-render, the tests and the benchmarks.
#pragma once

#include <memory>
#include <string>

namespace tavrik::gl
{

struct offscreen;

struct offscreendeleter {
    void operator()(offscreen* o) const;
};
using offscreenptr = std::unique_ptr<offscreen, offscreendeleter>;

// Makes a width x height pbuffer context with RGBA and a depth buffer current, with an 8-bit
// stencil buffer too with `stencil` (the DS view's polygon ids need one). Returns nullptr and
// sets `error` to one line when EGL gives none.
offscreenptr makeoffscreen(int width, int height, std::string& error, bool stencil = false);

} // namespace tavrik::gl
