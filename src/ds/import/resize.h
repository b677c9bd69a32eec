// Resizing an image to a texture's size, for tavrik-import's --resize.
#pragma once

#include "core/decode.h"

namespace tavrik::ds
{

// The texture side nearest to `side` (a power of two from 8 to 1024, nearest on a log scale).
int textureside(int side);

// The image at width x height: each output pixel the average of the area it covers when the
// image shrinks, interpolated between the nearest pixels when it grows; colours weighed by
// their alpha, so that transparent pixels lend no colour.
core::image resizeimage(const core::image& img, int width, int height);

} // namespace tavrik::ds
