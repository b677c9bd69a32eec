// readframe: glReadPixels, turned top row first.
#include "gl/ds/readback.h"

#include <algorithm>

#include "gl/ds/gl.h"

namespace tavrik::gl
{

core::image readframe(int left, int bottom, int width, int height, bool keepalpha)
{
    core::image pic;
    pic.width = std::max(width, 0);
    pic.height = std::max(height, 0);
    const std::size_t row = static_cast<std::size_t>(pic.width);
    pic.texels.resize(row * static_cast<std::size_t>(pic.height));
    if (pic.texels.empty()) return pic;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pic.texels.data());
    // OpenGL gives the bottom row first, the PNG wants the top row first
    for (std::size_t top = 0, end = pic.texels.size() - row; top < end; top += row, end -= row)
        std::swap_ranges(pic.texels.begin() + static_cast<long>(top),
                         pic.texels.begin() + static_cast<long>(top + row),
                         pic.texels.begin() + static_cast<long>(end));
    if (!keepalpha)
        for (core::rgba& p : pic.texels)
            p.a = 255;
    return pic;
}

} // namespace tavrik::gl
