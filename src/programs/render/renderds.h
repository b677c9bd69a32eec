// One model file to one PNG in the DS view, the picture that tavrik-view shows, or to one PNG
// per frame of its animations; called by tavrik-render's batch loop for --ds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ds/anim/records.h"
#include "gl/ds/context.h"
#include "gl/egl/offscreen.h"
#include "programs/render/renderopts.h"

namespace tavrik::programs
{

// Read, play `anims` on the model drawn, draw, write the PNG (with --frames, each frame's).
// `context` and `gl` are made when null, else reused. A drawn model that is damaged, and what
// an animation names that the models lack, get their lines on standard error. False with
// `error` set to one line.
bool renderdsfile(const std::string& file, const std::string& png, const renderopts& opts,
                  const std::vector<ds::animfile>& anims, gl::offscreenptr& context,
                  std::unique_ptr<gl::dscontext>& gl, std::string& error);

} // namespace tavrik::programs
