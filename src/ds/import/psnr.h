// How near an encoded texture shows its image: the same to the eye, or its PSNR.
#pragma once

#include <cstddef>

#include "core/decode.h"

namespace tavrik::ds
{

// True when the two images show the same: equal alpha everywhere, and equal colour wherever
// the alpha is not 0 (a transparent texel's colour is never seen).
bool sameview(const core::image& x, const core::image& y);

// Squared differences of premultiplied red, green and blue (colour times alpha), and of alpha
// when the wanted image is not opaque throughout, in 8-bit units.
struct errorsum {
    double squares = 0;
    std::size_t samples = 0;
};
errorsum measure(const core::image& wanted, const core::image& shown);
errorsum& operator+=(errorsum& x, const errorsum& y);
// 10 log10(255^2 / mean square), in dB; infinity when nothing differs.
double psnr(const errorsum& e);

} // namespace tavrik::ds
