// sRGB to Oklab and back: the sRGB curve, then Oklab's two matrices around a cube root.
#include "ds/import/oklab.h"

#include <cmath>

namespace tavrik::ds
{

namespace
{

// Converts 8-bit sRGB to Oklab and back. tolab undoes the sRGB curve, mixes the linear channels,
// takes cube roots and mixes those into lightness and two colour axes; fromlab runs the inverse
// steps in reverse order, cubing where tolab takes roots. The matrices apply to linear light,
// hence the curve at the sRGB end of both.
float tolinear(float v) // 0 to 1
{
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float fromlinear(float v)
{
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
}

} // namespace

lab tolab(core::rgba c)
{
    // Built on the first call and then reused, so that no pixel needs a power function.
    static const auto linear = [] {
        std::array<float, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[std::size_t(v)] = tolinear(float(v) / 255);
        return t;
    }();
    const float r = linear[c.r], g = linear[c.g], b = linear[c.b];
    // Each row of weights adds up to 1, so white gives l = m = s = 1 and, below, lightness 1 with
    // a and b about 0.
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

std::array<float, 3> fromlab(const lab& c)
{
    const float l = c.l + 0.3963377774f * c.a + 0.2158037573f * c.b;
    const float m = c.l - 0.1055613458f * c.a - 0.0638541728f * c.b;
    const float s = c.l - 0.0894841775f * c.a - 1.2914855480f * c.b;
    const float l3 = l * l * l, m3 = m * m * m, s3 = s * s * s;
    const float r = 4.0767416621f * l3 - 3.3077115913f * m3 + 0.2309699292f * s3;
    const float g = -1.2684380046f * l3 + 2.6097574011f * m3 - 0.3413193965f * s3;
    const float b = -0.0041960863f * l3 - 0.7034186147f * m3 + 1.7076147010f * s3;
    // An Oklab colour can lie outside sRGB and give a channel below 0 or above 1; the clamp keeps
    // the result within 0 to 255.
    auto out = [](float v) { return 255 * fromlinear(v < 0 ? 0 : v > 1 ? 1 : v); };
    return {out(r), out(g), out(b)};
}

} // namespace tavrik::ds
