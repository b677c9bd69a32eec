// tavrik-view's window: freeglut, its callbacks for the keys and the mouse, and their status
// lines; called by its main once the scene is loaded.
#pragma once

#include <string>
#include <vector>

#include "ds/scene/animate.h"
#include "ds/scene/records.h"

namespace tavrik::programs
{

// Opens a 512 x 512 window titled "tavrik-view" on the first model of `s`, playing `anims` (one
// per model, from bindall over `files`; they point into `files`), and runs until the window is
// closed, or with `oneframe` until the first frame is shown. While animations play on the model
// shown the title is "tavrik-view: FILE, frame F", FILE being `file`. The exit status.
int runviewwindow(ds::scene s, const std::vector<ds::animfile>& files,
                  std::vector<ds::modelanims> anims, const std::string& file, bool oneframe);

} // namespace tavrik::programs
