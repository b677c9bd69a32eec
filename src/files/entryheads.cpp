// Reading the first bytes of runs of entries at once.
#include "files/entryheads.h"

#include <algorithm>

#include "files/peek.h"

namespace tavrik::files
{

namespace
{

// Read at once at the most, and the most room between one entry's first bytes and the next's
// that is read with them rather than apart.
constexpr std::uint64_t window = std::uint64_t(1) << 20;
constexpr std::uint64_t gap = std::uint64_t(64) << 10;

} // namespace

std::optional<std::span<const std::uint8_t>> headof(entryheads& h, const container& c,
                                                    std::size_t k, std::size_t last)
{
    const region& r = c.entries[k].bytes;
    const std::uint64_t n = std::min<std::uint64_t>(r.size, peekread);
    if (!r.src || n == 0) return std::span<const std::uint8_t>();
    if (resident(r)) return std::span(r.src->data.data() + r.offset, n);
    if (h.src == r.src && r.offset >= h.at && r.offset + n <= h.at + h.bytes.size())
        return std::span(h.bytes.data() + (r.offset - h.at), n);
    std::uint64_t end = r.offset + n;
    for (std::size_t j = k + 1; j < last; ++j) {
        const region& next = c.entries[j].bytes;
        if (next.src != r.src || next.size == 0) continue; // damaged, or empty
        const std::uint64_t to = next.offset + std::min<std::uint64_t>(next.size, peekread);
        if (next.offset < r.offset || next.offset > end + gap || to - r.offset > window) break;
        end = std::max(end, to);
    }
    h.src.reset();
    h.bytes.resize(end - r.offset);
    const region run{r.src, r.offset, end - r.offset};
    std::optional<std::size_t> read = readinto(run, 0, h.bytes);
    if (!read) return std::nullopt;
    h.bytes.resize(*read);
    h.src = r.src;
    h.at = r.offset;
    return std::span<const std::uint8_t>(h.bytes.data(), n);
}

} // namespace tavrik::files
