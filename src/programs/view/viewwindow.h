// tavrik-view's window: freeglut, its callbacks for the keys and the mouse, and their status
// lines; called by its main once the scene is loaded.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ds/scene/animate.h"
#include "ds/scene/records.h"
#include "gl/ds/view.h"
#include "programs/view/panel.h"

namespace tavrik::programs
{

// One model file as the window shows it.
struct viewfile {
    ds::scene s;
    std::vector<ds::animfile> files;   // the animation files played
    std::vector<ds::modelanims> anims; // one per model, from bindall over `files`; they point
                                       // into `files`
    std::string path;                  // as the lines show it
    std::string texturesfrom;          // where the textures come from; "" for its own or none
};

// File k of the run, from 0, loaded with its lines on standard error; none when it cannot be
// shown.
using viewloader = std::function<std::optional<viewfile>(std::size_t k)>;

// How every model is shown at first: the nodes and materials named in `hide` hidden, framed as
// `framing` says, with the view's switches and lights at `settings`.
struct viewstart {
    std::vector<std::string> hide;
    gl::fit framing = gl::fit::all;
    gl::drawsettings settings;
};

// Opens a window titled "tavrik-view" on the first model of `first`, file `at` of `files`, and
// runs until the window is closed, or with `oneframe` until the first frame is shown. With
// `panel` the panel is shown at the window's left at start, the window panelwidth pixels wider
// than its 512 x 512 without it; Tab hides and shows it. Page Up and Page Down, and the panel's
// file list, load another file through `load`; Page Up and Page Down wrap, past files that cannot
// be shown. With several files the title is "tavrik-view: PATH"; while animations play on the
// model shown ", frame F" follows (with one file, "tavrik-view: PATH, frame F" then, else
// "tavrik-view"). Every model is shown as `start` says. Esc and Q close the window. The exit
// status.
int runviewwindow(viewfile first, std::size_t at, const std::vector<panelfile>& files,
                  const viewloader& load, bool oneframe, bool panel, const viewstart& start = {});

} // namespace tavrik::programs
