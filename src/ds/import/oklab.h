// Oklab, the perceptual colour space in which the quantiser measures colour differences.
#pragma once

#include <array>

#include "core/records.h"

namespace tavrik::ds
{

struct lab {
    float l = 0, a = 0, b = 0; // lightness 0 to 1; a green-red, b blue-yellow, about -0.4 to 0.4
};

inline float distance2(const lab& x, const lab& y)
{
    const float dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
    return dl * dl + da * da + db * db;
}

lab tolab(core::rgba c); // from 8-bit sRGB; alpha is not read
// To sRGB red, green and blue from 0 to 255, unrounded; colours outside sRGB are clamped.
std::array<float, 3> fromlab(const lab& c);

} // namespace tavrik::ds
