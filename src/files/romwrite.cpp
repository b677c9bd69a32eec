// Writing a ROM image again with files changed, in one pass over the original read in parts:
// the bytes that did not change are copied, the header, allocation table and changed files
// written over them, and moved files and padding after them.
#include <algorithm>
#include <bit>

#include "files/rebuild.h"

namespace tavrik::files
{

namespace
{

constexpr std::size_t headlen = 0x160;     // the header's fields up to its CRC, which ends it
constexpr std::size_t crcat = 0x15E;       // the CRC covers the bytes before it
constexpr std::uint64_t maxalign = 0x200;  // the card's read unit: no file needs more
constexpr std::uint64_t most = 0xFFFFFFFF; // offsets are 32-bit
constexpr std::size_t piece = 1 << 20;     // copied at once

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

void set32(buffer& b, std::size_t at, std::uint64_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = std::uint8_t(v >> 8 * k);
}

std::uint64_t alignup(std::uint64_t at, std::uint64_t unit)
{
    return (at + unit - 1) / unit * unit;
}

struct span64 {
    std::uint64_t start = 0, end = 0;
    std::int64_t file = -1; // the file number whose bytes these are; -1: none
};

// Bytes written instead of the original's from `at`: `bytes`, then `fill` bytes of padding.
struct patch {
    std::uint64_t at = 0;
    std::span<const std::uint8_t> bytes;
    std::uint64_t fill = 0;
    std::uint64_t end() const
    {
        return at + bytes.size() + fill;
    }
};

struct writer {
    const region& image;
    const sink& out;
    std::uint8_t pad;
    buffer scratch = buffer(piece);

    bool fill(std::uint64_t n)
    {
        for (; n > 0;) {
            const std::size_t k = std::size_t(std::min<std::uint64_t>(n, piece));
            std::fill_n(scratch.begin(), k, pad);
            if (!out(std::span(scratch).first(k))) return false;
            n -= k;
        }
        return true;
    }
    // The original's bytes [from, to), padding past its end.
    bool copy(std::uint64_t from, std::uint64_t to, std::string& error)
    {
        for (std::uint64_t at = from; at < std::min(to, image.size);) {
            const std::size_t k = std::size_t(std::min<std::uint64_t>(to, image.size) - at);
            const std::span<std::uint8_t> part = std::span(scratch).first(std::min(k, piece));
            std::optional<std::size_t> n = readinto(image, at, part);
            if (!n || *n != part.size()) {
                error = "cannot be read";
                return false;
            }
            if (!out(part)) return false;
            at += part.size();
        }
        return to > image.size ? fill(to - std::max(from, image.size)) : true;
    }
};

// The byte after the last of `r` that is not `pad`, from `from` on; `from` when there is none.
std::optional<std::uint64_t> contentend(const region& r, std::uint64_t from, std::uint8_t pad)
{
    for (std::uint64_t end = r.size; end > from;) {
        const std::uint64_t at = std::max(from, end > piece ? end - piece : 0);
        std::optional<buffer> b = readat(r, at, end - at);
        if (!b || b->size() != end - at) return std::nullopt;
        for (std::size_t k = b->size(); k-- > 0;)
            if ((*b)[k] != pad) return at + k + 1;
        end = at;
    }
    return from;
}

bool allpad(const region& r, std::uint64_t from, std::uint64_t to, std::uint8_t pad)
{
    std::optional<buffer> b = readat(r, from, to - from);
    return b && b->size() == to - from &&
           std::all_of(b->begin(), b->end(), [&](std::uint8_t x) { return x == pad; });
}

} // namespace

core::result<std::vector<placed>> rebuildrom(const container& c, const std::vector<change>& changes,
                                             const sink& out)
{
    std::vector<placed> where;
    const region& r = c.bytes;
    std::optional<buffer> headread = readat(r, 0, headlen);
    if (!c.rom || !headread || headread->size() < headlen)
        return core::failure(c.rom ? "cannot be read" : "is an archive, not a ROM image");
    // a damaged entry could come to name other bytes in the image written
    if (!c.damage.empty()) return core::failure("cannot be rebuilt: " + c.damage.front().text);
    for (const entry& e : c.entries)
        if (e.damage)
            return core::failure("cannot be rebuilt: file " + pathof(c, e) + " " + e.damage->text);
    buffer head = std::move(*headread);
    const std::uint64_t fatat = u32(head, 0x48), count = u32(head, 0x4C) / 8;
    std::optional<buffer> fat = readat(r, fatat, count * 8);
    if (!fat || fat->size() != count * 8)
        return core::failure("its allocation table cannot be read");
    // what the image holds: the header, its programs and tables, and every file
    std::vector<span64> held = {{0, std::min<std::uint64_t>(r.size, 0x200)}};
    for (std::size_t at : {0x20, 0x30, 0x40, 0x48, 0x50, 0x58}) {
        const std::uint64_t start = u32(head, at), size = u32(head, at + (at < 0x40 ? 0xC : 4));
        if (size > 0 && fits(start, size, r.size)) held.push_back({start, start + size});
    }
    std::vector<span64> files(count);
    std::uint64_t align = maxalign;
    for (std::size_t k = 0; k < count; ++k) {
        files[k] = {u32(*fat, 8 * k), u32(*fat, 8 * k + 4), std::int64_t(k)};
        if (files[k].start >= files[k].end || files[k].end > r.size) continue;
        // such a file would change with the fields written again
        if (files[k].start < headlen ||
            (files[k].start < fatat + count * 8 && files[k].end > fatat))
            return core::failure("cannot be rebuilt: file number " + std::to_string(k) +
                                 " lies over its header or allocation table");

        held.push_back(files[k]);
        while (files[k].start % align)
            align /= 2;
    }
    // the padding byte: the one after the first file that ends short of the alignment, else
    // the image's last when it is longer than its size in use, else 0xFF
    std::uint8_t pad = 0xFF;
    std::optional<buffer> last;
    auto firstshort = std::find_if(files.begin(), files.end(), [&](const span64& f) {
        return f.start < f.end && f.end < r.size && f.end % align != 0;
    });
    if (firstshort != files.end())
        last = readat(r, firstshort->end, 1);
    else if (r.size > u32(head, 0x80) && r.size > 0)
        last = readat(r, r.size - 1, 1);
    if (last && last->size() == 1) pad = (*last)[0];
    std::uint64_t heldend = u32(head, 0x80);
    for (const span64& h : held)
        heldend = std::max(heldend, h.end);
    // where the bytes that are not padding end, found when a file moves there: a scan of the
    // padding, which may be most of a large image
    std::optional<std::uint64_t> end;
    std::uint64_t append = 0, used = u32(head, 0x80);
    std::vector<bool> isfile(count, false), done(count, false);
    for (const entry& e : c.entries)
        if (e.number < count) isfile[e.number] = true;
    std::vector<patch> patches;
    for (const change& ch : changes) {
        if (ch.number >= count || !isfile[ch.number] || done[ch.number])
            return core::failure("file number " + std::to_string(ch.number) +
                                 (ch.number < count && done[ch.number]
                                      ? " changed twice"
                                      : " is no file of its file system"));

        done[ch.number] = true;
        const span64 old = files[ch.number];
        // its room: up to the next boundary, over padding that nothing else holds; none when
        // it had no bytes, or shares them with something else
        std::uint64_t room = old.end;
        bool alone = old.start < old.end;
        for (const span64& h : held)
            if (h.file != old.file && h.start < old.end && h.end > old.start) alone = false;
        if (alone) {
            std::uint64_t limit = std::min(alignup(old.end, align), r.size);
            for (const span64& h : held)
                if (h.start >= old.end) limit = std::min(limit, h.start);
            if (limit > old.end && allpad(r, old.end, limit, pad)) room = limit;
        }
        const std::uint64_t size = ch.bytes.size();
        placed p{ch.number, old.start, false};
        if (alone && size <= room - old.start) {
            patches.push_back({old.start, ch.bytes, room - old.start - size});
        } else {
            if (alone) patches.push_back({old.start, {}, room - old.start});
            if (!end) {
                end = contentend(r, std::min(heldend, r.size), pad);
                if (!end) return core::failure("cannot be read");
                append = alignup(*end, align);
            }
            p.start = append, p.moved = true;
            patches.push_back({append, ch.bytes, 0});
            append = alignup(append + size, align);
            used = std::max(used, p.start + size);
        }
        if (p.start + size > most)
            return core::failure("would pass 4 GiB, past the reach of its 32-bit offsets");
        set32(*fat, 8 * ch.number, p.start);
        set32(*fat, 8 * ch.number + 4, p.start + size);
        where.push_back(p);
    }
    set32(head, 0x80, used);
    std::uint16_t crc = crc16(std::span(head).first(crcat));
    head[crcat] = std::uint8_t(crc), head[crcat + 1] = std::uint8_t(crc >> 8);
    patches.push_back({0, head, 0});
    patches.push_back({fatat, *fat, 0});
    std::sort(patches.begin(), patches.end(),
              [](const patch& a, const patch& b) { return a.at < b.at; });
    for (std::size_t k = 1; k < patches.size(); ++k)
        if (patches[k].at < patches[k - 1].end())
            return core::failure(
                "cannot be rebuilt: its header, allocation table and files overlap");
    // padded as it was: to its length, or the next power of two when that was one
    std::uint64_t length = r.size, dataend = end ? std::max(*end, patches.back().end()) : 0;
    if (dataend > length) {
        const bool padded = r.size > *end;
        if (!padded)
            length = dataend;
        else if (std::has_single_bit(r.size))
            length = std::bit_ceil(dataend);
        else
            length = alignup(dataend, r.size & -r.size);
    }
    writer w{r, out, pad};
    std::uint64_t at = 0;
    std::string error;
    for (const patch& p : patches) {
        if (!w.copy(at, p.at, error) || !out(p.bytes) || !w.fill(p.fill))
            return core::failure(error.empty() ? "cannot be written" : error);
        at = p.end();
    }
    if (!w.copy(at, length, error))
        return core::failure(error.empty() ? "cannot be written" : error);
    return where;
}

} // namespace tavrik::files
