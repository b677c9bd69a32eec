// Frame spans and checked sample reads for the animation readers.
#include "ds/anim/tracks.h"

namespace tavrik::ds
{

std::optional<framespan> spanof(std::uint32_t first, std::uint32_t last, std::uint32_t stepbits,
                                std::string& why)
{
    if (stepbits > 2) {
        why = "unknown frame step 3";
        return std::nullopt;
    }
    if (last <= first) {
        why = "a track without samples (frames " + std::to_string(first) + " to " +
              std::to_string(last) + ")";
        return std::nullopt;
    }
    framespan span;
    span.first = static_cast<int>(first);
    span.last = static_cast<int>(last);
    span.step = 1 << stepbits;
    // one sample every `step` frames from the first; the last stands at or before last - 1
    span.count = (last - first + span.step - 1) / span.step;
    return span;
}

samplebudget budgetfor(std::size_t filesize)
{
    constexpr std::size_t perbyte = 16, floor = std::size_t{1} << 18;
    return {filesize > floor / perbyte ? filesize * perbyte : floor};
}

std::optional<std::vector<std::uint32_t>>
readwords(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t n, std::size_t width)
{
    // n is compared with what is left, so that n * width cannot overflow
    if (at > bytes.size() || n > (bytes.size() - at) / width) return std::nullopt;
    std::vector<std::uint32_t> out(n);
    const std::uint8_t* p = bytes.data() + at;
    for (std::uint32_t& v : out) {
        v = 0;
        for (std::size_t b = 0; b < width; ++b)
            v |= static_cast<std::uint32_t>(*p++) << (8 * b);
    }
    return out;
}

} // namespace tavrik::ds
