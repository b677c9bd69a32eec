// One model file to one PNG in the DS view, the picture that tavrik-view shows; called by
// tavrik-render's batch loop for --ds.
#pragma once

#include <memory>
#include <string>

#include "driver/renderopts.h"
#include "dsdraw/context.h"
#include "render/offscreen.h"

// Read, draw, write the PNG. `context` and `gl` are made when null, else reused. A drawn
// model that is damaged gets its line on standard error. False with `error` set to one line.
bool renderdsfile(const std::string& file, const std::string& png, const renderopts& opts,
                  offscreenptr& context, std::unique_ptr<dscontext>& gl, std::string& error);
