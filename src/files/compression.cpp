// Decoding the compressed forms, every read checked against the input and every copy against
// the output written so far.
#include "files/compression.h"

#include <algorithm>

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

std::string unlz(std::span<const std::uint8_t> in, std::size_t pos, bool longer,
                 std::span<std::uint8_t> out)
{
    const std::size_t end = in.size(), want = out.size();
    std::size_t n = 0;
    while (n < want) {
        if (pos >= end) return endsearly;
        const std::uint8_t flags = in[pos++];
        for (int bit = 7; bit >= 0 && n < want; --bit) {
            if (!(flags >> bit & 1)) {
                if (pos >= end) return endsearly;
                out[n++] = in[pos++];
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
            // a copy past the stated size is cut there, as the output is complete
            len = std::min(len, want - n);
            // byte by byte: the copy may overlap what it writes
            for (std::size_t k = 0; k < len; ++k, ++n)
                out[n] = out[n - dist];
        }
    }
    return "";
}

std::string unrle(std::span<const std::uint8_t> in, std::size_t pos, std::span<std::uint8_t> out)
{
    const std::size_t end = in.size(), want = out.size();
    std::size_t n = 0;
    while (n < want) {
        if (pos >= end) return endsearly;
        const std::uint8_t f = in[pos++];
        if (f & 0x80) {
            if (pos >= end) return endsearly;
            const std::size_t len = std::min<std::size_t>((f & 127) + 3, want - n);
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(n), len, in[pos++]);
            n += len;
        } else {
            std::size_t len = std::min<std::size_t>((f & 127) + 1, want - n);
            if (end - pos < len) return endsearly;
            std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(pos), len,
                        out.begin() + static_cast<std::ptrdiff_t>(n));
            pos += len, n += len;
        }
    }
    return "";
}

} // namespace

std::string unpack(std::span<const std::uint8_t> file, const packing& p,
                   std::span<std::uint8_t> out)
{
    if (out.size() > p.size) out = out.first(p.size);
    if (p.form == stored::rle) return unrle(file, p.start, out);
    return unlz(file, p.start, p.form == stored::lz11, out);
}

} // namespace tavrik::files
