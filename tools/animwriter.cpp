// The animation fixture writer: lays out the five kinds of animation as the readers expect them.
#include "animwriter.h"

#include <algorithm>
#include <cmath>

namespace
{

// Pads with zeros to a multiple of four, counted from the start of `out`, not of any block inside
// it.
void align4(bytes& out)
{
    while (out.size() % 4)
        out.push_back(0);
}

// A dictionary with the sizes filled in as real files have them. Gives the first entry's position.
std::size_t putdict(bytes& out, std::size_t entrysize, const std::vector<std::string>& names)
{
    const std::size_t n = names.size();
    put8(out, 0);
    put8(out, static_cast<std::uint32_t>(n));
    // Header 12, 4 per name, entry header 4, the entries, then 16 per name: one name with 8-byte
    // entries gives 44.
    put16(out, static_cast<std::uint32_t>(16 + 4 * n + entrysize * n + 16 * n));
    put16(out, 8);
    put16(out, static_cast<std::uint32_t>(12 + 4 * n));
    put32(out, 0x17F);
    out.resize(out.size() + 4 * n);
    put16(out, static_cast<std::uint32_t>(entrysize));
    // From the entry header to the names, so its own 4 bytes count.
    put16(out, static_cast<std::uint32_t>(4 + entrysize * n));
    // An index, not a pointer: callers fill the zeroed entries after `out` has grown and perhaps
    // moved.
    const std::size_t entries = out.size();
    out.resize(out.size() + entrysize * n);
    for (const std::string& name : names)
        putname(out, name);
    return entries;
}

// Width 2 keeps the low 16 bits of each value, so negatives stay two's complement; three such
// values take 6 bytes, then 2 of padding.
void putvalues(bytes& out, const std::vector<std::int32_t>& values, std::size_t width)
{
    for (std::int32_t v : values)
        width == 2 ? put16(out, static_cast<std::uint32_t>(v))
                   : put32(out, static_cast<std::uint32_t>(v));
    align4(out);
}

// An animated part waiting for its samples: where its offset goes, and how they are written.
struct pending {
    std::size_t slot;
    // Points into the caller's wjoint, which outlives the list.
    const wpart* part;
    std::size_t width;
};

} // namespace

// Node records come first, then the pivot and basis tables, then the samples. Sample positions are
// unknown while the records are written, so each such offset is a placeholder, filled in the last
// loop. Offsets count from the start of the returned bytes.
bytes writejoint(const wjoint& a)
{
    bytes out = {'J', 0, 'A', 'C'};
    put16(out, a.frames);
    put16(out, static_cast<std::uint32_t>(a.nodes.size()));
    put32(out, 0);
    // Leaves zeros for the table offsets at 0x0C and 0x10 and for a 16-bit offset per node; three
    // nodes end at 26, padded to 28.
    out.resize(0x14 + 2 * a.nodes.size());
    align4(out);
    std::vector<pending> later;
    for (std::size_t k = 0; k < a.nodes.size(); ++k) {
        const wnode& n = a.nodes[k];
        set16(out, 0x14 + 2 * k, static_cast<std::uint32_t>(out.size()));
        put32(out, n.flags);
        // With bit 0 set the record is the flag word alone.
        if (n.flags & 1) continue;
        // A constant part is stored inline, missing values as 0 and surplus ones dropped. Any
        // other part is its info word and an offset.
        auto part = [&](const wpart& p, bool constant, std::size_t inlinewords, std::size_t width) {
            if (constant) {
                for (std::size_t i = 0; i < inlinewords; ++i)
                    put32(out, i < p.values.size() ? static_cast<std::uint32_t>(p.values[i]) : 0);
                return;
            }
            put32(out, p.info);
            later.push_back({out.size(), &p, width});
            put32(out, p.offset >= 0 ? static_cast<std::uint32_t>(p.offset) : 0);
        };
        // Either of bits 1 and 2 leaves out all three axes; bits 3 to 5 make x, y and z constant,
        // so y is tested with 8 << 1 = 0x10. Bit 29 of the info word picks 2-byte samples.
        if (!(n.flags & 6))
            for (int axis = 0; axis < 3; ++axis)
                part(n.trans[axis], n.flags & (8u << axis), 1,
                     n.trans[axis].info & (1u << 29) ? 2 : 4);
        if (!(n.flags & 0xC0)) part(n.rot, n.flags & 0x100, 1, 2);
        // Same scheme with bits 9 and 10, and bits 11 to 13 for the axes, but a constant takes two
        // words.
        if (!(n.flags & 0x600))
            for (int axis = 0; axis < 3; ++axis)
                part(n.scale[axis], n.flags & (0x800u << axis), 2,
                     n.scale[axis].info & (1u << 29) ? 2 : 4);
    }
    set32(out, 0x0C, static_cast<std::uint32_t>(out.size()));
    for (const auto& r : a.pivots)
        for (std::uint16_t w : r)
            put16(out, w);
    align4(out);
    set32(out, 0x10, static_cast<std::uint32_t>(out.size()));
    for (const auto& r : a.bases)
        for (std::uint16_t w : r)
            put16(out, w);
    align4(out);
    for (const pending& p : later) {
        // An offset given by the caller stands as written, and the part's samples are left out.
        if (p.part->offset >= 0) continue;
        set32(out, p.slot, static_cast<std::uint32_t>(out.size()));
        putvalues(out, p.part->values, p.width);
    }
    return out;
}

bytes writepattern(const wpattern& a)
{
    bytes out = {'M', 0, 'P', 'T'};
    put16(out, a.frames);
    put8(out, static_cast<std::uint32_t>(a.texnames.size()));
    put8(out, static_cast<std::uint32_t>(a.palnames.size()));
    put32(out, 0); // the name tables' offsets, set below
    const std::size_t entries = putdict(out, 8, namesof(a.mats));
    align4(out);
    for (std::size_t i = 0; i < a.mats.size(); ++i) {
        const wpatmat& m = a.mats[i];
        const std::size_t e = entries + 8 * i;
        // A given count replaces the real one in the entry only; the keys below are all still
        // written.
        set16(out, e,
              m.keycount >= 0 ? static_cast<std::uint32_t>(m.keycount)
                              : static_cast<std::uint32_t>(m.keys.size()));
        // Keys per frame in 1/4096, rounded down: 3 keys over 60 frames give 204. With no frames
        // the field stays 0, which avoids dividing by zero.
        if (a.frames)
            set16(out, e + 4, static_cast<std::uint32_t>(m.keys.size() * 4096 / a.frames));
        set16(out, e + 6, static_cast<std::uint32_t>(out.size()));
        for (const wpatkey& k : m.keys) {
            put16(out, k.frame);
            put8(out, k.tex);
            put8(out, k.pal);
        }
    }
    // Names take 16 bytes each, cut or zero-filled; the header slot is set even for an empty list.
    auto names = [&](const std::vector<std::string>& list, std::size_t slot) {
        set16(out, slot, static_cast<std::uint32_t>(out.size()));
        for (const std::string& name : list)
            for (std::size_t i = 0; i < 16; ++i)
                put8(out, i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    };
    names(a.texnames, 8);
    names(a.palnames, 10);
    return out;
}

bytes writesrt(const wsrt& a)
{
    bytes out = {'M', 0, 'A', 'T'};
    put16(out, a.frames);
    put8(out, a.flags);
    put8(out, a.convention);
    const std::size_t entries = putdict(out, 40, namesof(a.mats));
    align4(out);
    for (std::size_t i = 0; i < a.mats.size(); ++i)
        for (std::size_t k = 0; k < 5; ++k) {
            const wsrtpart& p = a.mats[i].parts[k];
            // Five 8-byte parts per material: material 1, part 2 lies 56 bytes past the first
            // entry.
            const std::size_t e = entries + 40 * i + 8 * k;
            set32(out, e, p.info);
            // Bit 29 marks a constant, held in the second word in place of an offset.
            if (p.info & (1u << 29)) {
                set32(out, e + 4, p.value);
            } else if (p.offset >= 0) {
                set32(out, e + 4, static_cast<std::uint32_t>(p.offset));
            } else {
                set32(out, e + 4, static_cast<std::uint32_t>(out.size()));
                // rotations are fx16 pairs; the others follow the fx16 bit
                const bool half = k == 2 || (p.info & (1u << 28));
                putvalues(out, p.samples, half ? 2 : 4);
            }
        }
    return out;
}

bytes writematanim(const wmatanim& a)
{
    bytes out = {'M', 0, 'A', 'M'};
    put16(out, a.frames);
    put16(out, 0);
    const std::size_t entries = putdict(out, 20, namesof(a.mats));
    align4(out);
    for (std::size_t i = 0; i < a.mats.size(); ++i)
        for (std::size_t k = 0; k < 5; ++k) {
            const wcolpart& p = a.mats[i].parts[k];
            const std::size_t e = entries + 20 * i + 4 * k;
            std::uint32_t word = p.word;
            if (!(word & (1u << 29))) {
                word &= 0xFFFF0000u;
                // The offset shares the word with the flags: 0x00101234 with the samples at 0x4C
                // becomes 0x0010004C.
                word |= static_cast<std::uint32_t>(p.offset >= 0 ? p.offset : out.size()) & 0xFFFF;
                if (p.offset < 0)
                    for (std::uint16_t v : p.samples)
                        k == 4 ? put8(out, v) : put16(out, v);
                align4(out);
            }
            set32(out, e, word);
        }
    return out;
}

bytes writevisibility(const wvisibility& a)
{
    bytes out = {'V', 0, 'A', 'V'};
    // The first frame sets the node count, so no later frame may be shorter.
    const std::size_t frames = a.shown.size(), nodes = frames ? a.shown[0].size() : 0;
    // Rounds up to whole words: 3 frames of 12 nodes are 36 bits, so 2 words.
    const std::size_t words = (frames * nodes + 31) / 32;
    put16(out, static_cast<std::uint16_t>(frames));
    put16(out, static_cast<std::uint16_t>(nodes));
    put16(out, static_cast<std::uint16_t>(a.size >= 0 ? a.size : 12 + 4 * words));
    put16(out, 0);
    std::vector<std::uint32_t> bits(words);
    // Frames follow each other without padding: with 12 nodes, frame 2, node 9 is bit 33, which is
    // bit 1 of word 1.
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t n = 0; n < nodes; ++n)
            if (a.shown[f][n]) bits[(f * nodes + n) / 32] |= 1u << ((f * nodes + n) % 32);
    for (std::uint32_t w : bits)
        put32(out, w);
    return out;
}

// `magic` and `tag` must each have at least four characters.
bytes writeanimfile(const char* magic, const char* tag, const std::vector<wanim>& anims)
{
    bytes out(magic, magic + 4);
    put32(out, 0x0001FEFF);
    put32(out, 0); // file size, set below
    put16(out, 16);
    put16(out, 1);
    put32(out, 20); // the block follows the header
    const std::size_t block = out.size();
    out.insert(out.end(), tag, tag + 4);
    put32(out, 0); // block size, set below
    const std::size_t entries = putdict(out, 4, namesof(anims));
    for (std::size_t i = 0; i < anims.size(); ++i) {
        align4(out);
        // Counted from the block, though the padding counts from the file; both agree because the
        // block starts at 20.
        set32(out, entries + 4 * i, static_cast<std::uint32_t>(out.size() - block));
        out.insert(out.end(), anims[i].data.begin(), anims[i].data.end());
    }
    // Must come before the two sizes, which include this padding.
    align4(out);
    set32(out, block + 4, static_cast<std::uint32_t>(out.size() - block));
    set32(out, 8, static_cast<std::uint32_t>(out.size()));
    return out;
}
