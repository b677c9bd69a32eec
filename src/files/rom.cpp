// Reading a ROM image's header, name table and allocation table; the files' bytes stay in it.
#include "files/container.h"

#include <algorithm>

#include "core/numbers.h"
#include "files/nametable.h"

namespace tavrik::files
{

namespace
{

// Turns a ROM image into a container whose entries are ranges of the image, so file contents are
// not read here. The header CRC decides whether the bytes are an image at all, and only then are
// the table offsets in the header used. Names and folders come from the name table, and each
// file's range from the allocation table by its number. A bad file range marks its entry damaged
// instead of failing the whole read.
constexpr std::size_t crcend = 0x15E;        // the CRC covers the bytes before it
constexpr std::uint64_t maxnames = 16 << 20; // no real name table is larger
constexpr std::uint32_t maxfiles = 0x10000;  // file numbers are 16-bit

// Little-endian. The top byte is cast before its shift, since a promoted int could overflow into
// its sign bit. The caller makes sure that at + 3 is inside the buffer.
std::uint32_t u32(const buffer& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// The size is tested first, so a short read gives false instead of indexing past the end.
bool crcholds(const buffer& head)
{
    return head.size() >= crcend + 2 &&
           crc16(std::span(head).first(crcend)) == (head[crcend] | head[crcend + 1] << 8);
}

} // namespace

// Bits go in lowest first, and the result is not inverted: empty data gives 0xFFFF. rebuildrom
// uses it too, to write the header's CRC again.
std::uint16_t crc16(std::span<const std::uint8_t> data)
{
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : data) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

core::result<bool> isrom(const region& r)
{
    std::optional<buffer> head = readat(r, 0, crcend + 2);
    if (!head) return core::failure("cannot be read");
    return crcholds(*head);
}

core::result<container> readrom(const region& r)
{
    std::optional<buffer> head = readat(r, 0, crcend + 2);
    if (!head) return core::failure("cannot be read");
    if (!crcholds(*head))
        return core::failure("no ROM image: its header CRC does not hold", crcend);
    const std::uint32_t fntoff = u32(*head, 0x40), fntsize = u32(*head, 0x44);
    const std::uint32_t fatoff = u32(*head, 0x48), fatsize = u32(*head, 0x4C);
    if (!fits(fntoff, fntsize, r.size) || !fits(fatoff, fatsize, r.size))
        return core::failure("its header CRC holds but its file tables lie past its end", 0x40);
    container c;
    c.rom = true;
    c.bytes = r;
    // Counts whole 8-byte entries: a size of 20 gives 2, and the last 4 bytes are ignored.
    const std::uint32_t count = std::min(fatsize / 8, maxfiles);
    if (fatsize / 8 > maxfiles)
        c.damage.push_back({core::severity::warning, "", 0x4C,
                            "allocation table: " + std::to_string(fatsize / 8) +
                                " entries, more than file numbers reach"});
    std::optional<buffer> fat = readat(r, fatoff, std::uint64_t(count) * 8);
    std::optional<buffer> fnt = readat(r, fntoff, std::min<std::uint64_t>(fntsize, maxnames));
    if (!fat || !fnt) return core::failure("cannot be read");
    nametable names = readnames(*fnt, count);
    c.damage.insert(c.damage.end(), names.damage.begin(), names.damage.end());
    c.folders = std::move(names.folders);
    for (namedfile& f : names.files) {
        entry e{f.folder, std::move(f.name), f.number, {}, {}};
        const std::uint32_t start = u32(*fat, 8 * f.number), end = u32(*fat, 8 * f.number + 4);
        const std::size_t at = fatoff + 8 * std::size_t(f.number);
        // The order matters: once start <= end <= r.size holds, end - start cannot wrap. Equal
        // offsets pass as an empty file.
        if (f.number < names.firstfile)
            e.damage =
                core::failure("file number " + std::to_string(f.number) + " is an overlay's", at);
        else if (start > end)
            e.damage = core::failure(
                "starts at " + core::hex(start) + ", after its end " + core::hex(end), at);
        else if (end > r.size)
            e.damage = core::failure("bytes " + core::hex(start) + " to " + core::hex(end) +
                                         " lie outside the image's " + std::to_string(r.size),
                                     at);
        else
            e.bytes = subregion(r, start, end - start);
        // Damaged entries are kept, with no bytes, so that resolve can report why and rebuildrom
        // can refuse the image.
        c.entries.push_back(std::move(e));
    }
    return c;
}

} // namespace tavrik::files
