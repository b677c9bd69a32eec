// The texture pattern reader: the name tables and each material's keys.

#include "core/bytestream.h"
#include "core/dictionary.h"
#include "core/numbers.h"
#include "ds/anim/readers.h"
#include "ds/anim/tracks.h"

namespace tavrik::ds
{

using core::bytestream;
using core::dictentry;
using core::fits;
using core::fx16;
using core::namelen;
using core::read16;
using core::readbyte;
using core::readdictionary;
using core::readname;

namespace
{

constexpr std::size_t headersize = 0x0C; // the material dictionary follows
constexpr std::size_t entrysize = 8;     // key count, flag, key ratio, key offset
constexpr std::size_t keysize = 4;       // frame, texture index, palette index

// The whole table is checked before anything is allocated or read, so the loop needs no check of
// its own. The names come back all together or not at all.
std::optional<std::vector<std::string>> readnames(std::span<const std::uint8_t> bytes,
                                                  std::size_t at, std::size_t count)
{
    if (!fits(at, namelen * count, bytes.size())) return std::nullopt;
    std::vector<std::string> names(count);
    bytestream s{bytes, at};
    for (std::string& name : names)
        name = readname(s);
    return names;
}

} // namespace

core::result<patternanim> readpattern(std::span<const std::uint8_t> bytes, std::size_t at,
                                      samplebudget& budget)
{
    // The reads that follow take the header's fields in stored order: u16 frame count, two u8 name
    // counts, two u16 table offsets. Each read moves the stream, so their order cannot change.
    core::result<bytestream> opened = openanim(bytes, at, headersize, animkind::pattern);
    if (!opened) return opened.error();
    bytestream& s = *opened;
    patternanim a;
    a.framecount = static_cast<int>(read16(s));
    const std::size_t texcount = static_cast<std::size_t>(readbyte(s));
    const std::size_t palcount = static_cast<std::size_t>(readbyte(s));
    // Both offsets count from the animation's start, hence the added `at`. The declarators run
    // left to right, so the texture table's offset is read first.
    const std::size_t texat = at + read16(s), palat = at + read16(s);
    auto texnames = readnames(bytes, texat, texcount);
    auto palnames = readnames(bytes, palat, palcount);
    if (!texnames || !palnames) return core::failure("name table past the end of the file", at);
    a.texnames = std::move(*texnames);
    a.palnames = std::move(*palnames);
    auto entries = readdictionary(bytes, at + headersize, entrysize);
    if (!entries) return core::failure("material dictionary past the end of the file", at);
    for (const dictentry& e : *entries) {
        patterntracks m;
        m.material = e.name;
        // The header has been read in full by now, so the same stream can move to the material's
        // entry.
        seekto(s, e.data);
        const std::size_t keycount = read16(s);
        m.flag = static_cast<std::uint16_t>(read16(s));
        m.keyratio = fx16(read16(s));
        const std::size_t keysat = at + read16(s);
        auto words = readwords(bytes, keysat, keycount, keysize);
        if (!words)
            return core::failure("material '" + m.material + "': keys past the end of the file",
                                 at);
        // Keys draw on the budget as samples do. Materials that point at the same keys pay for
        // them each time, as each gets its own copy.
        if (!budget.take(keycount)) return core::failure(overbudget, at);
        for (std::uint32_t w : *words) {
            // The word 0x02010005 gives frame 5, texture 1 and palette 2.
            patternkey k{static_cast<int>(w & 0xFFFF), static_cast<int>(w >> 16 & 0xFF),
                         static_cast<int>(w >> 24)};
            // textures without palettes (direct colour) leave the palette names empty
            if (a.palnames.empty()) k.palindex = -1;
            const char* bad = nullptr;
            std::size_t index = 0, of = 0;
            // Without texture names even index 0 is refused, so a key that is kept can index
            // `texnames` directly. The palette test needs its sign check first: -1 cast to size_t
            // would exceed any list.
            if (static_cast<std::size_t>(k.texindex) >= a.texnames.size()) {
                bad = "texture";
                index = static_cast<std::size_t>(k.texindex);
                of = a.texnames.size();
            } else if (k.palindex >= 0 &&
                       static_cast<std::size_t>(k.palindex) >= a.palnames.size()) {
                bad = "palette";
                index = static_cast<std::size_t>(k.palindex);
                of = a.palnames.size();
            }
            if (bad) {
                // One bad key fails the whole animation, the materials already read included.
                // Index 3 in a list of two reads as "names texture 3 of 2".
                return core::failure("material '" + m.material + "': the key at frame " +
                                         std::to_string(k.frame) + " names " + bad + " " +
                                         std::to_string(index) + " of " + std::to_string(of),
                                     at);
            }
            m.keys.push_back(k);
        }
        a.materials.push_back(std::move(m));
    }
    return a;
}

} // namespace tavrik::ds
