// The input handlers of tavrik's window: mouse, drag, letter keys and special keys. The window
// loop calls them with its one viewer; the tests call them directly.
#pragma once

#include <functional>

#include "classic/state.h"
#include "core/trace.h"

namespace tavrik::programs
{

// The window's whole record: the viewer state, where the status lines go, and how a handler asks
// for the next frame (glutPostRedisplay in the window).
struct viewer {
    classic::viewerstate state;
    core::tracesink out = nullptr;
    std::function<void()> redraw = [] {};
};

void mouse(viewer& w, int button, int state, int x, int y);
void motion(viewer& w, int x, int y);
void keyboard(viewer& w, unsigned char key, int x, int y);
void special(viewer& w, int key, int x, int y);

} // namespace tavrik::programs
