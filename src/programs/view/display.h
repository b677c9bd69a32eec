// Whether tavrik-view can open its window: the display is tried before freeglut starts, whose
// own failure ends the process with a line of its own.
#pragma once

#include <optional>
#include <string>

namespace tavrik::programs
{

// None when the X display that DISPLAY names opens; else the line that says why it does not
// and what draws the same pictures without one.
std::optional<std::string> nodisplay();

} // namespace tavrik::programs
