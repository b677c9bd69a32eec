// sameview and the error sums behind the PSNR figures.
#include "ds/import/psnr.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrik::ds
{

// Compares a shown texture with its wanted image, as a yes or no or as a PSNR. measure gives the
// squared error and sample count of one pair, += joins those of several, and psnr turns the total
// into decibels, so larger images weigh more than in a mean of separate figures. sameview instead
// stops at the first visible difference.
bool sameview(const core::image& x, const core::image& y)
{
    if (x.width != y.width || x.height != y.height || x.texels.size() != y.texels.size())
        return false;
    for (std::size_t i = 0; i < x.texels.size(); ++i) {
        const core::rgba a = x.texels[i], b = y.texels[i];
        if (a.a != b.a || (a.a != 0 && (a.r != b.r || a.g != b.g || a.b != b.b))) return false;
    }
    return true;
}

errorsum measure(const core::image& wanted, const core::image& shown)
{
    errorsum e;
    // The wanted image alone decides whether alpha is a fourth sample; in an opaque one, a wrong
    // alpha still shows through the premultiplied colour.
    const bool opaque = std::all_of(wanted.texels.begin(), wanted.texels.end(),
                                    [](const core::rgba& c) { return c.a == 255; });
    const std::size_t n = std::min(wanted.texels.size(), shown.texels.size());
    for (std::size_t i = 0; i < n; ++i) {
        const core::rgba a = wanted.texels[i], b = shown.texels[i];
        const double fa = a.a / 255.0, fb = b.a / 255.0;
        const double dr = a.r * fa - b.r * fb, dg = a.g * fa - b.g * fb, db = a.b * fa - b.b * fb;
        e.squares += dr * dr + dg * dg + db * db;
        if (!opaque) e.squares += double(int(a.a) - int(b.a)) * double(int(a.a) - int(b.a));
    }
    e.samples = n * (opaque ? 3 : 4);
    return e;
}

errorsum& operator+=(errorsum& x, const errorsum& y)
{
    x.squares += y.squares;
    x.samples += y.samples;
    return x;
}

double psnr(const errorsum& e)
{
    // Returning here also avoids a division by zero.
    if (e.squares <= 0 || e.samples == 0) return std::numeric_limits<double>::infinity();
    // A mean square of 65.025 gives 65025 / 65.025 = 1000, so 30 dB.
    return 10 * std::log10(255.0 * 255.0 * double(e.samples) / e.squares);
}

} // namespace tavrik::ds
