// One model file to one PNG in the DS view, the picture that tavrik-view shows, or to one PNG
// per frame of its animations; called by tavrik-render's batch loop for --ds.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ds/anim/records.h"
#include "gl/ds/context.h"
#include "gl/egl/offscreen.h"
#include "programs/render/renderopts.h"
#include "programs/shared/modelrun.h"

namespace tavrik::programs
{

// Which of the --hide names some model drawn in the run has; filled in from any thread.
struct hidefound {
    std::mutex lock;
    std::vector<char> found; // one per name of renderopts::hide
    bool drawing = false;    // some model reached the drawing
};

// Builds the scene of the model file of `job` from what was gathered for it, plays the
// animations given on the model drawn (without any, those found beside it), draws, writes the PNG
// (with --frames, each frame's, or one animated WebP of them) and notes it as written ("PATH: model
// 0 'name', 512x512", with the frame when animations play). `context` and `gl` are made when null,
// else reused. What the load met, the drawn model's damage, and what an animation names that the
// models lack, are its notes. The --hide names that the model drawn has are marked in `hidden`.
outcome renderdsfile(buildjob job, const renderopts& opts, gl::offscreenptr& context,
                     std::unique_ptr<gl::dscontext>& gl, hidefound& hidden);

} // namespace tavrik::programs
