// Whether tavrik-view can open its window: the display is opened before freeglut starts, whose
// own failure ends the process with a line of its own.
#pragma once

#include <optional>
#include <string>

namespace tavrik::programs
{

// A connection to the X display, kept open while the window runs: an X server whose last
// client leaves resets itself and turns new clients away meanwhile, freeglut among them.
struct heldisplay {
    void* display = nullptr; // Xlib's Display; null: none
    heldisplay() = default;
    heldisplay(const heldisplay&) = delete;
    heldisplay& operator=(const heldisplay&) = delete;
    ~heldisplay();
};

// Opens the display that DISPLAY names into `held`. None when it opens; else the line that
// says why it does not and what draws the same pictures without one.
std::optional<std::string> holddisplay(heldisplay& held);

} // namespace tavrik::programs
