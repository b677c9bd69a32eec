// mirrorimage: the mirrored copies that repeat values 7, 11 and 15 ask for; decodematerial
// calls it.
#include "texture/decode.h"

#include <algorithm>

image mirrorimage(image src, int repeat)
{
    const bool across = repeat == 7 || repeat == 15, down = repeat == 11 || repeat == 15;
    if (!across && !down) return src;
    const std::size_t w = std::size_t(src.width), h = std::size_t(src.height);
    image out;
    out.width = across ? 2 * src.width : src.width;
    out.height = down ? 2 * src.height : src.height;
    const std::size_t ow = std::size_t(out.width);
    out.texels.resize(ow * std::size_t(out.height));
    for (std::size_t y = 0; y < h; ++y) {
        const rgba* from = src.texels.data() + y * w;
        rgba* to = out.texels.data() + y * ow;
        std::copy_n(from, w, to);
        if (across) std::reverse_copy(from, from + w, to + w);
    }
    // the rows below are the rows above in reverse order
    if (down)
        for (std::size_t y = 0; y < h; ++y)
            std::copy_n(out.texels.data() + (h - 1 - y) * ow, ow, out.texels.data() + (h + y) * ow);
    return out;
}
