// Replays one polygon's display list (DS geometry commands) through immediate-mode OpenGL.
#pragma once

#include <cstdint>
#include <span>

// 1 when the list ran to its end or vertex mode stopped it, 0 at a command it does not handle.
int drawlist(std::span<const std::uint8_t> data);
