// mirrorimage: the mirrored copies that repeat values 7, 11 and 15 ask for; decodematerial
// calls it.
#include "core/decode.h"

#include <algorithm>
#include <cstring>

namespace tavrik::core
{

// Works in place: the image grows (within its capacity when the caller reserved the mirrored
// size) and its rows move to their new places, last row first, so that none is overwritten
// before it has moved.
image mirrorimage(image img, int repeat)
{
    const bool across = repeat == 7 || repeat == 15, down = repeat == 11 || repeat == 15;
    if (!across && !down) return img;
    const std::size_t w = std::size_t(img.width), h = std::size_t(img.height);
    const std::size_t ow = across ? 2 * w : w;
    img.width = int(ow);
    img.height = int(down ? 2 * h : h);
    img.texels.resize(ow * std::size_t(img.height));
    rgba* t = img.texels.data();
    for (std::size_t y = h; y-- > 0;) {
        rgba* row = t + y * ow;
        if (across) {
            std::memmove(static_cast<void*>(row), t + y * w, w * sizeof(rgba));
            std::reverse_copy(row, row + w, row + w);
        }
    }
    // the rows below are the rows above in reverse order
    if (down)
        for (std::size_t y = 0; y < h; ++y)
            std::copy_n(t + (h - 1 - y) * ow, ow, t + (h + y) * ow);
    return img;
}

} // namespace tavrik::core
