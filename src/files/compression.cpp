// Decoding the compressed forms, every read checked against the input and every copy against
// the output written so far.
#include "files/compression.h"

#include <algorithm>
#include <bit>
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
const char* const beforestart = "a copy reaches before the start of the output";

// Why a stream does not decode, and the byte of the file where that shows; no `why`: it does.
struct fault {
    const char* why = nullptr;
    std::size_t at = 0;
};

// Room a short copy may write past its end, so that it moves whole words; what it writes there
// is written over by what follows.
constexpr std::size_t slack = 32;

// Copies `len` bytes from `dist` back, as the format means it where the copy overlaps what it
// writes (each byte from the one `dist` before it), writing nothing past them.
void copyback(std::uint8_t* to, std::size_t dist, std::size_t len)
{
    if (dist >= len) {
        std::memcpy(to, to - dist, len);
        return;
    }
    // the bytes from to - dist repeat every dist bytes: each piece copies what is already
    // written, from the pattern's start, and doubles what there is
    for (std::size_t done = 0; done < len;) {
        const std::size_t piece = std::min(dist + done, len - done);
        std::memcpy(to + done, to - dist, piece);
        done += piece;
    }
}

// A copy of at most 18 bytes, which may write up to 24 bytes from `to`: three words, each read
// from bytes written before it. A distance of 1, 2 or 4 repeats its bytes in a word; another
// under 8 first writes 8 bytes of its pattern, after which the pattern repeats at a distance of
// 8 or more (its smallest multiple past 7).
inline void copyshort(std::uint8_t* to, std::size_t dist)
{
    const std::uint8_t* from = to - dist;
    if (dist >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + 8, from + 8, 8);
        std::memcpy(to + 16, from + 16, 8);
        return;
    }
    if ((dist & (dist - 1)) == 0) {
        static constexpr std::uint64_t repeat[5] = {0, 0x0101010101010101u, 0x0001000100010001u, 0,
                                                    0x0000000100000001u};
        std::uint64_t word = 0;
        std::memcpy(&word, from, dist);
        word *= repeat[dist];
        std::memcpy(to, &word, 8);
        std::memcpy(to + 8, &word, 8);
        std::memcpy(to + 16, &word, 8);
        return;
    }
    static constexpr std::uint8_t forward[8] = {0, 1, 2, 1, 0, 4, 4, 4};
    static constexpr std::int8_t back[8] = {0, 0, 0, -1, -4, 1, 2, 3};
    to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = from[3];
    from += forward[dist];
    std::memcpy(to + 4, from, 4);
    from -= back[dist];
    std::memcpy(to + 8, from, 8);
    std::memcpy(to + 16, from + 8, 8);
}

// One copy's length and distance from its bytes at `at`, which holds at least four more bytes
// for 0x11's longer forms (two for 0x10). `size` is how many bytes it takes.
template <bool longer>
inline void readcopy(const std::uint8_t* at, std::size_t& len, std::size_t& dist, std::size_t& size)
{
    const std::size_t b0 = at[0], b1 = at[1];
    if (!longer || b0 >> 4 >= 2) {
        len = (b0 >> 4) + (longer ? 1 : 3), dist = ((b0 & 15) << 8 | b1) + 1, size = 2;
    } else if (b0 >> 4 == 0) {
        len = ((b0 & 15) << 4 | b1 >> 4) + 17, dist = ((b1 & 15) << 8 | at[2]) + 1, size = 3;
    } else {
        len = ((b0 & 15) << 12 | b1 << 4 | at[2] >> 4) + 273;
        dist = ((at[2] & 15) << 8 | at[3]) + 1, size = 4;
    }
}

// Decodes `want` bytes into `out`, or only checks that the stream gives them when `out` is
// null, then with what it found in `facts` when that is not null. `whole`: `want` is the
// stated size, which a copy or run may not pass; else a peek, whose last copy is cut where it
// has enough.
template <bool write, bool longer>
fault unlz(std::span<const std::uint8_t> in, std::size_t pos, std::uint8_t* out, std::size_t want,
           bool whole, streamfacts* facts)
{
    const std::uint8_t* const src = in.data();
    const std::size_t end = in.size();
    // the most a group of eight items reads after its flags, and writes with short copies
    constexpr std::size_t groupin = 8 * (longer ? 4 : 2), groupout = 8 * 18 + slack;
    std::size_t n = 0;
    while (n < want) {
        if (pos >= end) return {endsearly, pos};
        std::uint32_t flags = src[pos++];
        int bit = 7;
        if (write && end - pos >= groupin + 8 && want - n >= groupout) {
            // the whole group is in the input and fits in the output: no checks but the
            // copies' distances, and the lengths of 0x11's longer copies. The flags go from the
            // top of `bits`, with a 1 after them.
            std::uint32_t bits = flags << 24 | 1u << 23;
            for (;;) {
                // the literals up to the next copy, moved as 8 bytes
                const int literals = std::countl_zero(bits);
                std::memcpy(out + n, src + pos, 8);
                n += literals, pos += literals;
                bits <<= literals;
                if (bits == 1u << 31) break;
                bits <<= 1;
                std::size_t len, dist, size;
                readcopy<longer>(src + pos, len, dist, size);
                pos += size;
                if (dist > n) return {beforestart, pos - size};
                if (len <= 18) {
                    copyshort(out + n, dist);
                    n += len;
                    continue;
                }
                if (len > want - n) {
                    if (whole) return {pastsize, pos - size};
                    len = want - n;
                }
                copyback(out + n, dist, len);
                n += len;
                if (want - n < groupout) break;
            }
            // what is left of the group, item by item: the flags above the final 1
            const int after = std::countr_zero(bits);
            bit = 30 - after;
            flags = bit >= 0 ? bits >> (after + 1) : 0;
        }
        for (; bit >= 0 && n < want; --bit) {
            if (!(flags >> bit & 1)) {
                if (pos >= end) return {endsearly, pos};
                if constexpr (write) out[n] = src[pos];
                ++n, ++pos;
                continue;
            }
            if (end - pos < 2) return {endsearly, pos};
            if (longer && src[pos] >> 4 < 2 && end - pos < std::size_t(3 + (src[pos] >> 4)))
                return {endsearly, pos};
            std::size_t len, dist, size;
            readcopy<longer>(src + pos, len, dist, size);
            pos += size;
            if (dist > n) return {beforestart, pos - size};
            if (len > want - n) {
                if (whole) return {pastsize, pos - size};
                len = want - n;
            }
            if constexpr (write) copyback(out + n, dist, len);
            if (facts && (facts->nearest == 0 || dist < facts->nearest)) facts->nearest = dist;
            n += len;
        }
    }
    if (facts) facts->end = pos;
    return {};
}

template <bool write>
fault unrle(std::span<const std::uint8_t> in, std::size_t pos, std::uint8_t* out, std::size_t want,
            bool whole, streamfacts* facts)
{
    const std::uint8_t* const src = in.data();
    const std::size_t end = in.size();
    // the longest run or literals, and what moving them in 16-byte pieces writes past them
    constexpr std::size_t longest = 130, over = 16;
    std::size_t n = 0;
    while (n < want) {
        if (pos >= end) return {endsearly, pos};
        const std::uint8_t f = src[pos++];
        std::size_t len = f & 0x80 ? (f & 127) + 3 : (f & 127) + 1;
        if (write && want - n >= longest + over && end - pos >= longest + over) {
            // room for whole pieces on both sides
            if (f & 0x80) {
                for (std::size_t k = 0; k < len; k += 16)
                    std::memset(out + n + k, src[pos], 16);
                ++pos;
            } else {
                for (std::size_t k = 0; k < len; k += 16)
                    std::memcpy(out + n + k, src + pos + k, 16);
                pos += len;
            }
            n += len;
            continue;
        }
        if (len > want - n) {
            if (whole) return {"a run runs past the stated size", pos - 1};
            len = want - n;
        }
        if (f & 0x80) {
            if (pos >= end) return {endsearly, pos};
            if constexpr (write) std::memset(out + n, src[pos], len);
            ++pos;
        } else {
            if (end - pos < len) return {endsearly, pos};
            if constexpr (write) std::memcpy(out + n, src + pos, len);
            pos += len;
        }
        n += len;
    }
    if (facts) facts->end = pos;
    return {};
}

fault decode(std::span<const std::uint8_t> file, const packing& p, std::uint8_t* out,
             std::size_t want, streamfacts* facts = nullptr)
{
    const bool whole = want == p.size;
    switch (p.form) {
    case stored::lz10:
        return out ? unlz<true, false>(file, p.start, out, want, whole, nullptr)
                   : unlz<false, false>(file, p.start, out, want, whole, facts);
    case stored::lz11:
        return out ? unlz<true, true>(file, p.start, out, want, whole, nullptr)
                   : unlz<false, true>(file, p.start, out, want, whole, facts);
    case stored::rle:
        return out ? unrle<true>(file, p.start, out, want, whole, nullptr)
                   : unrle<false>(file, p.start, out, want, whole, facts);
    case stored::plain:
        break;
    }
    return {};
}

} // namespace

core::result<void> unpack(std::span<const std::uint8_t> file, const packing& p,
                          std::span<std::uint8_t> out)
{
    const fault f = decode(file, p, out.data(), std::min<std::uint64_t>(out.size(), p.size));
    if (f.why) return core::failure(f.why, f.at);
    return {};
}

core::result<void> checkstream(std::span<const std::uint8_t> file, const packing& p,
                               streamfacts* facts)
{
    if (facts) *facts = {};
    const fault f = decode(file, p, nullptr, p.size, facts);
    if (f.why) return core::failure(f.why, f.at);
    return {};
}

} // namespace tavrik::files
