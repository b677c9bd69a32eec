// Reading an archive's sections: allocation, names and data; the members' bytes stay in it.
#include "files/container.h"

#include <algorithm>
#include <cstring>

#include "core/numbers.h"
#include "files/nametable.h"

namespace tavrik::files
{

namespace
{

// It caps the read, not the section: of a longer name section just the first 16 MiB are read.
constexpr std::uint64_t maxnames = 16 << 20; // no real name table is larger
constexpr int maxsections = 16;

// Little-endian: bytes 34 12 give 0x1234. Nothing is checked here, so the caller must have made
// sure that `at + 1` lies inside `b`.
std::uint32_t u16(const buffer& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8;
}

std::uint32_t u32(const buffer& b, std::size_t at)
{
    return u16(b, at) | u16(b, at + 2) << 16;
}

core::diagnostic warning(std::string text, std::uint64_t at)
{
    return {core::severity::warning, "", at, std::move(text)};
}

struct section {
    std::uint64_t offset = 0; // of its data, after the 8-byte head
    std::uint64_t size = 0;   // of its data
    bool found = false;
};

} // namespace

// Fails only when a read fails, the header is unusable, or the allocation or data section is
// missing. Other damage is noted, in the container or on the member it concerns, and reading goes
// on with what is left.
core::result<container> readarchive(const region& r)
{
    using core::failure;
    std::optional<buffer> head = readat(r, 0, 16);
    if (!head) return failure("cannot be read");
    if (head->size() < 16 || std::memcmp(head->data(), "NARC", 4) != 0)
        return failure(head->size() < 16 ? "archive header cut short" : "not an archive", 0);
    container c;
    // The stated size is only compared; the bounds below all come from `r.size`.
    if (u32(*head, 8) > r.size)
        c.damage.push_back(warning("archive states " + std::to_string(u32(*head, 8)) +
                                       " bytes but has " + std::to_string(r.size),
                                   8));
    // the sections follow one another from the header's end, each head a tag and a size
    section btaf, btnf, gmif;
    std::uint64_t at = u16(*head, 12);
    // bytes after the three sections, such as padding, are not read
    for (int k = 0; k < maxsections && at < r.size && !(btaf.found && btnf.found && gmif.found);
         ++k) {
        std::optional<buffer> sh = readat(r, at, 8);
        if (!sh) return failure("cannot be read");
        // Fewer than 8 bytes left cannot hold a head, so the walk ends without a warning.
        if (sh->size() < 8) break;
        const std::uint32_t size = u32(*sh, 4);
        const std::string tag(sh->begin(), sh->begin() + 4);
        // The size includes the head. A smaller one would make `inside - 8` wrap below, and a size
        // of 0 would never move `at` on.
        if (size < 8) {
            c.damage.push_back(warning("section '" + tag + "' at " + core::hex(at) + " of " +
                                           std::to_string(size) + " bytes, less than its head",
                                       at));
            break;
        }
        std::uint64_t inside = size;
        if (!fits(at, size, r.size)) {
            // a cut archive: what is left of the section is read
            c.damage.push_back(warning("section '" + tag + "' at " + core::hex(at) + " of " +
                                           std::to_string(size) +
                                           " bytes runs past the archive's end",
                                       at));
            // With a section at 0x100 stating 0x80 bytes in an archive of 0x140, `inside` is 0x40,
            // which leaves 0x38 of data. It cannot drop below 8, as the whole head was read.
            inside = r.size - at;
        }
        section* s = std::memcmp(sh->data(), "BTAF", 4) == 0   ? &btaf
                     : std::memcmp(sh->data(), "BTNF", 4) == 0 ? &btnf
                     : std::memcmp(sh->data(), "GMIF", 4) == 0 ? &gmif
                                                               : nullptr;
        // The first section of each tag counts; later ones with the same tag are stepped over.
        if (s && !s->found) *s = {at + 8, inside - 8, true};
        // Steps by the stated size, not the cut one, so a section that runs past the end also ends
        // the walk.
        at += size;
    }
    if (!btaf.found || !gmif.found)
        return failure(!btaf.found ? "archive without its allocation section"
                                   : "archive without its data section");
    std::optional<buffer> count = readat(r, btaf.offset, 4);
    if (!count) return failure("cannot be read");
    std::uint32_t members = count->size() == 4 ? u16(*count, 0) : 0;
    // Four bytes come before the 8-byte records: a section of 28 bytes holds (28 - 4) / 8 = 3
    // members, so a stated 5 is cut to 3. Sizes under 4 are tested first because the unsigned
    // subtraction would wrap.
    if (btaf.size < 4 || members > (btaf.size - 4) / 8) {
        const std::uint32_t fit = btaf.size < 4 ? 0 : std::uint32_t((btaf.size - 4) / 8);
        c.damage.push_back(warning("allocation section holds " + std::to_string(fit) + " of its " +
                                       std::to_string(members) + " members",
                                   btaf.offset));
        members = fit;
    }
    std::optional<buffer> table = readat(r, btaf.offset + 4, std::uint64_t(members) * 8);
    // Without a name section this is an empty buffer rather than no value, so the test below still
    // fails only on a failed read.
    std::optional<buffer> names =
        btnf.found ? readat(r, btnf.offset, std::min(btnf.size, maxnames)) : buffer{};
    if (!table || !names) return failure("cannot be read");
    const region data = subregion(r, gmif.offset, gmif.size);
    c.bytes = r;
    c.data = data;
    // Unlike `data`, this region takes in the section's 8-byte head.
    if (btnf.found) c.names = subregion(r, btnf.offset - 8, btnf.size + 8);
    std::vector<entry> bynumber(members);
    for (std::uint32_t k = 0; k < members; ++k) {
        entry& e = bynumber[k];
        // The decimal number serves as the name until the name table gives another.
        e.name = std::to_string(k);
        e.number = k;
        // Both are offsets into the data section, the end exclusive: 0x10 and 0x30 give 0x20
        // bytes, and equal values an empty member.
        const std::uint32_t start = u32(*table, 8 * k), end = u32(*table, 8 * k + 4);
        const std::uint64_t at = btaf.offset + 4 + 8 * std::uint64_t(k);
        // This test comes first so that `end - start` cannot wrap. A member that fails either test
        // keeps its number and its place in the list, with the damage noted on it.
        if (start > end)
            e.damage =
                failure("starts at " + core::hex(start) + ", after its end " + core::hex(end), at);
        else if (end > data.size)
            e.damage =
                failure("bytes " + core::hex(start) + " to " + core::hex(end) +
                            " lie outside the archive's data of " + std::to_string(data.size),
                        at);
        else
            e.bytes = subregion(data, start, end - start);
    }
    nametable t;
    if (btnf.found) t = readnames(*names, members);
    c.damage.insert(c.damage.end(), t.damage.begin(), t.damage.end());
    // There is at least one folder in the result, even without a name table.
    c.folders = t.folders.empty() ? std::vector<namedfolder>(1) : std::move(t.folders);
    c.named = !t.files.empty();
    std::vector<bool> placed(members, false);
    for (namedfile& f : t.files) {
        // Copied, not moved, so that a number named twice gives two complete entries. `f.number`
        // must be below `members`, as it indexes both vectors unchecked.
        entry e = bynumber[f.number];
        e.folder = f.folder;
        e.name = std::move(f.name);
        placed[f.number] = true;
        c.entries.push_back(std::move(e));
    }
    // Members without a name follow the named ones in number order, so an entry's position in the
    // list need not be its number.
    for (std::uint32_t k = 0; k < members; ++k)
        if (!placed[k]) c.entries.push_back(std::move(bynumber[k]));
    return c;
}

} // namespace tavrik::files
