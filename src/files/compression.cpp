// Decoding the compressed forms, every read checked against the input and every copy against
// the output written so far.
#include "files/compression.h"

#include <algorithm>
#include <cstring>

namespace tavrik::files
{

const char* storedname(stored form)
{
    switch (form) {
    case stored::lz10:
        return "lz10";
    case stored::lz11:
        return "lz11";
    case stored::rle:
        return "rle";
    case stored::plain:
        break;
    }
    return "plain";
}

std::optional<packing> readpacking(std::span<const std::uint8_t> file, std::uint64_t length)
{
    if (file.size() < 4) return std::nullopt;
    packing p;
    // the most output one byte of stream can give: a 2-byte copy of 18, a 4-byte copy of
    // 65808, a 2-byte run of 130
    std::uint64_t ratio = 0;
    switch (file[0]) {
    case 0x10:
        p.form = stored::lz10, ratio = 9;
        break;
    case 0x11:
        p.form = stored::lz11, ratio = 65808 / 4 + 1;
        break;
    case 0x30:
        p.form = stored::rle, ratio = 65;
        break;
    default:
        return std::nullopt;
    }
    p.size = file[1] | file[2] << 8 | std::uint32_t(file[3]) << 16;
    p.start = 4;
    if (p.size == 0 && p.form == stored::lz11) {
        if (file.size() < 8) return std::nullopt;
        p.size = file[4] | file[5] << 8 | file[6] << 16 | std::uint32_t(file[7]) << 24;
        p.start = 8;
    }
    if (length < p.start || p.size > (length - p.start) * ratio || p.size > maxunpacked)
        return std::nullopt;
    return p;
}

namespace
{

const char* const endsearly = "the compressed stream ends before its stated size";
const char* const pastsize = "a copy runs past the stated size";

// Decodes `want` bytes into `out`, or only checks that the stream gives them when `out` is
// null. `whole`: `want` is the stated size, which a copy or run may not pass; else a peek,
// whose last copy is cut where it has enough.
template <bool write>
std::string unlz(std::span<const std::uint8_t> in, std::size_t pos, bool longer, std::uint8_t* out,
                 std::size_t want, bool whole)
{
    const std::size_t end = in.size();
    std::size_t n = 0;
    while (n < want) {
        if (pos >= end) return endsearly;
        const std::uint8_t flags = in[pos++];
        if (flags == 0 && end - pos >= 8 && want - n >= 8) { // eight literals
            if constexpr (write) std::memcpy(out + n, in.data() + pos, 8);
            n += 8, pos += 8;
            continue;
        }
        for (int bit = 7; bit >= 0 && n < want; --bit) {
            if (!(flags >> bit & 1)) {
                if (pos >= end) return endsearly;
                if constexpr (write) out[n] = in[pos];
                ++n, ++pos;
                continue;
            }
            if (end - pos < 2) return endsearly;
            const std::size_t b0 = in[pos], b1 = in[pos + 1];
            std::size_t len = 0, dist = 0;
            if (!longer) {
                len = (b0 >> 4) + 3, dist = ((b0 & 15) << 8 | b1) + 1, pos += 2;
            } else if (b0 >> 4 == 0) {
                if (end - pos < 3) return endsearly;
                const std::size_t b2 = in[pos + 2];
                len = ((b0 & 15) << 4 | b1 >> 4) + 17, dist = ((b1 & 15) << 8 | b2) + 1, pos += 3;
            } else if (b0 >> 4 == 1) {
                if (end - pos < 4) return endsearly;
                const std::size_t b2 = in[pos + 2], b3 = in[pos + 3];
                len = ((b0 & 15) << 12 | b1 << 4 | b2 >> 4) + 273;
                dist = ((b2 & 15) << 8 | b3) + 1, pos += 4;
            } else {
                len = (b0 >> 4) + 1, dist = ((b0 & 15) << 8 | b1) + 1, pos += 2;
            }
            if (dist > n) return "a copy reaches before the start of the output";
            if (len > want - n) {
                if (whole) return pastsize;
                len = want - n;
            }
            if constexpr (write) {
                if (dist >= 16 && len <= 16 && want - n >= 16) {
                    // a short copy moved as 16 bytes at once; what passes its end is written
                    // over by what follows
                    std::memcpy(out + n, out + n - dist, 16);
                } else if (dist >= len) {
                    std::memcpy(out + n, out + n - dist, len);
                } else {
                    // byte by byte: the copy overlaps what it writes
                    for (std::size_t k = 0; k < len; ++k)
                        out[n + k] = out[n + k - dist];
                }
            }
            n += len;
        }
    }
    return "";
}

template <bool write>
std::string unrle(std::span<const std::uint8_t> in, std::size_t pos, std::uint8_t* out,
                  std::size_t want, bool whole)
{
    const std::size_t end = in.size();
    std::size_t n = 0;
    while (n < want) {
        if (pos >= end) return endsearly;
        const std::uint8_t f = in[pos++];
        std::size_t len = f & 0x80 ? (f & 127) + 3 : (f & 127) + 1;
        if (len > want - n) {
            if (whole) return "a run runs past the stated size";
            len = want - n;
        }
        if (f & 0x80) {
            if (pos >= end) return endsearly;
            if constexpr (write) std::fill_n(out + n, len, in[pos]);
            ++pos;
        } else {
            if (end - pos < len) return endsearly;
            if constexpr (write)
                std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(pos), len, out + n);
            pos += len;
        }
        n += len;
    }
    return "";
}

std::string decode(std::span<const std::uint8_t> file, const packing& p, std::uint8_t* out,
                   std::size_t want)
{
    const bool whole = want == p.size, longer = p.form == stored::lz11;
    if (!out)
        return p.form == stored::rle ? unrle<false>(file, p.start, out, want, whole)
                                     : unlz<false>(file, p.start, longer, out, want, whole);
    return p.form == stored::rle ? unrle<true>(file, p.start, out, want, whole)
                                 : unlz<true>(file, p.start, longer, out, want, whole);
}

} // namespace

std::string unpack(std::span<const std::uint8_t> file, const packing& p,
                   std::span<std::uint8_t> out)
{
    return decode(file, p, out.data(), std::min<std::uint64_t>(out.size(), p.size));
}

std::string checkstream(std::span<const std::uint8_t> file, const packing& p)
{
    return decode(file, p, nullptr, p.size);
}

} // namespace tavrik::files
