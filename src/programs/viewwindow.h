// tavrik-view's window: freeglut, its callbacks for the keys and the mouse, and their status
// lines; called by its main once the scene is loaded.
#pragma once

#include "scene/records.h"

// Opens a 512 x 512 window titled "tavrik-view" on the first model of `s` and runs until the
// window is closed, or with `oneframe` until the first frame is shown. The exit status.
int runviewwindow(scene s, bool oneframe);
