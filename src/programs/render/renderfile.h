// One model file to one PNG, drawn the way the viewer shows it; called by tavrik-render's
// batch loop, and stage by stage by the benchmark.
#pragma once

#include <optional>
#include <string>

#include "classic/blockwalk.h"
#include "classic/state.h"
#include "core/decode.h"
#include "core/trace.h"
#include "gl/egl/offscreen.h"
#include "programs/render/renderopts.h"

namespace tavrik::programs
{

// Reads the model file exactly as tavrik does, with the object listing, its dump into `dump`.
// None, with `error` set to one line, when it cannot be read or holds no model and polygon
// `opts` asks for.
std::optional<classic::tables> loadforrender(const std::string& file, const renderopts& opts,
                                             core::tracesink dump, std::string& error);
// What a load fault says in tavrik-render's line: tavrik's own line without its "DEBUG: " mark.
std::string faulttext(const classic::loadfault& fault);
// In the current context: the viewer's GL state and texture pass, then the viewer state
// and the GL state of the keys as `opts` sets them.
classic::viewerstate prepareframe(classic::tables& t, const renderopts& opts, core::tracesink dump);
// The current framebuffer, top row first; opaque unless opts.keepalpha.
core::image readpicture(const renderopts& opts);
// Undoes what drawing `t` left in the context that a fresh context would not hold: its
// textures, the current colour and texture coordinate, the texture matrix, the key states.
void resetgl(const classic::tables& t);
// Read, draw, write the PNG. `context` is made when null, else reused: a batch pays for
// the context and llvmpipe's shader compilation once. False with `error` set to one line.
// The trace (the dump) goes to `dump`, which may be null.
bool renderfile(const std::string& file, const std::string& png, const renderopts& opts,
                gl::offscreenptr& context, core::tracesink dump, std::string& error);

} // namespace tavrik::programs
