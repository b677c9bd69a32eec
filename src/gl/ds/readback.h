// The picture in the current framebuffer, read back: tavrik-render's files and the pictures
// tavrik-view saves, so that both are what the window shows.
#pragma once

#include "core/decode.h"

namespace tavrik::gl
{

// The width x height pixels from (left, bottom), top row first; opaque unless `keepalpha`, as the
// window shows no alpha.
core::image readframe(int left, int bottom, int width, int height, bool keepalpha = false);

} // namespace tavrik::gl
