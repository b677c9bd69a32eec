// progressbar: the bar, the count and the estimate.
#include "programs/shared/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavrik::programs
{

namespace
{

constexpr std::size_t barwidth = 20;

// "0:05", "12:34", "1:02:03".
std::string duration(double seconds)
{
    // Capped at 99:59:59, which also bounds the value before it is rounded to a long.
    const long s = std::lround(std::max(0.0, std::min(seconds, 359999.0)));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

} // namespace

std::string progressbar(std::size_t done, std::size_t total, double seconds,
                        const std::string& text, std::size_t columns)
{
    // Multiplied before dividing, or integer division would give 0 until the end: 12 of 100 fills
    // 20 * 12 / 100 = 2 cells. An empty batch shows a full bar.
    const std::size_t filled = total ? barwidth * std::min(done, total) / total : barwidth;
    std::string bar(filled, '=');
    if (filled < barwidth) bar += '>';
    bar.resize(barwidth, ' ');
    std::string line = "[" + bar + "] " + std::to_string(done) + "/" + std::to_string(total);
    // Needs one finished file to divide by: 12 of 100 after 9 seconds gives 9 / 12 * 88 = 66,
    // shown as "1:06 left".
    if (done > 0 && done < total)
        line += ", " + duration(seconds / double(done) * double(total - done)) + " left";
    if (!text.empty()) line += ": " + text;
    if (line.size() > columns) line.resize(columns);
    return line;
}

} // namespace tavrik::programs
