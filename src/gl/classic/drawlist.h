// Replays one polygon's display list (DS geometry commands) through immediate-mode OpenGL;
// called by the scene drawing for every polygon it draws.
#pragma once

#include <cstdint>
#include <span>

#include "classic/state.h"

namespace tavrik::gl
{

// Starts from slot v.curslot and transforms each vertex by the working matrix while a slot
// is current. Returns 1 when the list ran to its end or vertex mode stopped it, 0 when it
// stopped early: at a code or Begin word it does not handle, at a slot index outside
// -1..30 (in v.curslot or a Restore word), or at parameter words that run past its end.
// A group the list leaves open is closed before it returns.
int drawlist(classic::viewerstate& v, std::span<const std::uint8_t> data);

} // namespace tavrik::gl
