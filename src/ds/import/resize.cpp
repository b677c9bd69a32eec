// resizeimage: one pass along the rows and one along the columns, each output pixel a weighed
// sum of source pixels, on premultiplied colour.
#include "ds/import/resize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tavrik::ds
{

namespace
{

struct tap {
    std::size_t from = 0;
    float weight = 0;
};

// For each of `to` output positions, the source positions of `from` and their weights.
std::vector<std::vector<tap>> taps(int from, int to)
{
    std::vector<std::vector<tap>> out(static_cast<std::size_t>(to));
    const double scale = double(from) / to;
    for (int i = 0; i < to; ++i) {
        std::vector<tap>& t = out[std::size_t(i)];
        if (scale >= 1) { // the area [i, i + 1) covers in the source
            const double lo = i * scale, hi = (i + 1) * scale;
            for (int k = int(lo); k < from && k < hi; ++k) {
                const double cover = std::min<double>(hi, k + 1) - std::max<double>(lo, k);
                if (cover > 0) t.push_back({std::size_t(k), float(cover / scale)});
            }
        } else { // between the two source pixels around the output pixel's centre
            const double x = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(from - 1));
            const int k = int(x);
            const double f = x - k;
            t.push_back({std::size_t(k), float(1 - f)});
            if (f > 0 && k + 1 < from) t.push_back({std::size_t(k + 1), float(f)});
        }
    }
    return out;
}

} // namespace

int textureside(int side)
{
    int best = 8;
    for (int s = 8; s <= 1024; s *= 2)
        if (std::abs(std::log2(double(s) / side)) < std::abs(std::log2(double(best) / side)))
            best = s;
    return best;
}

core::image resizeimage(const core::image& img, int width, int height)
{
    using pixel = std::array<float, 4>; // premultiplied red, green, blue; alpha
    const std::size_t w = std::size_t(img.width), h = std::size_t(img.height);
    std::vector<pixel> source(w * h);
    for (std::size_t i = 0; i < source.size(); ++i) {
        const core::rgba c = img.texels[i];
        const float a = c.a / 255.f;
        source[i] = {c.r * a, c.g * a, c.b * a, float(c.a)};
    }
    const auto across = taps(img.width, width), down = taps(img.height, height);
    const std::size_t ow = std::size_t(width), oh = std::size_t(height);
    std::vector<pixel> rows(ow * h, pixel{});
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < ow; ++x)
            for (const tap& t : across[x])
                for (std::size_t ch = 0; ch < 4; ++ch)
                    rows[y * ow + x][ch] += t.weight * source[y * w + t.from][ch];
    core::image out;
    out.width = width;
    out.height = height;
    out.texels.resize(ow * oh);
    for (std::size_t y = 0; y < oh; ++y)
        for (std::size_t x = 0; x < ow; ++x) {
            pixel p{};
            for (const tap& t : down[y])
                for (std::size_t ch = 0; ch < 4; ++ch)
                    p[ch] += t.weight * rows[t.from * ow + x][ch];
            const float a = std::clamp(p[3], 0.f, 255.f);
            auto colour = [&](float v) {
                return std::uint8_t(a > 0 ? std::clamp(std::lround(v * 255 / a), 0l, 255l) : 0);
            };
            out.texels[y * ow + x] = {colour(p[0]), colour(p[1]), colour(p[2]),
                                      std::uint8_t(std::lround(a))};
        }
    return out;
}

} // namespace tavrik::ds
