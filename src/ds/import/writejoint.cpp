// writejoint: the header and node table, each node's track record with its constant parts inline,
// the two rotation tables each rotation once, the samples; writebca0 around the animations.
#include "ds/import/writejoint.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "ds/import/bytewriter.h"
#include "ds/import/dictionary.h"
#include "ds/import/noderecord.h"
#include "ds/import/writetex0.h"

namespace tavrik::ds
{

namespace
{

using rotation = std::array<std::int16_t, 9>;

using basis = std::array<std::uint16_t, 5>;

// The rotations met, each once, in the table of its form: a compressed one's index has bit 15
// set.
struct tables {
    // Both grow while the node records are made, and writejoint copies them out only after the
    // last node, so an index given out must stay valid: entries are appended and not moved.
    bytes pivots, bases;
    // The key holds the basis as well as the rotation, so one rotation met with and without a
    // given basis gets two entries.
    std::map<std::pair<rotation, std::optional<basis>>, std::uint16_t> index;

    std::uint16_t of(const rotation& r, const std::optional<basis>& b)
    {
        if (auto at = index.find({r, b}); at != index.end()) return at->second;
        noderecord n;
        n.rotation = r;
        std::uint16_t i;
        // A basis given by the caller rules out the compressed form; without one that form is
        // tried first, and the basis table takes what it cannot hold.
        const std::optional<pivotform> p = b ? std::nullopt : compressed(n);
        if (p) {
            // The index is taken before the entry is appended. An entry is three 16-bit words, so
            // with 12 bytes already there the new one is number 2 and gets 0x8002.
            i = std::uint16_t(0x8000 | pivots.size() / 6);
            put16(pivots, p->pivot | (p->negpivot ? 0x10 : 0) | (p->negc ? 0x20 : 0) |
                              (p->negd ? 0x40 : 0));
            put16(pivots, std::uint16_t(p->a));
            put16(pivots, std::uint16_t(p->b));
        } else {
            // Five 16-bit words an entry, so 30 bytes already stored give index 3, with bit 15
            // clear.
            i = std::uint16_t(bases.size() / 10);
            std::array<double, 6> rows;
            for (std::size_t k = 0; k < 6; ++k)
                rows[k] = r[k] / 4096.0;
            // A given basis goes in word for word; otherwise it is worked out from the first six
            // of the nine values, brought from 4096ths to plain numbers.
            for (std::uint16_t w : b ? *b : basisrecord(rows))
                put16(bases, w);
        }
        index[{r, b}] = i;
        return i;
    }
};

// A part stored after the tables: where its offset goes, and its samples.
struct later {
    std::size_t at; // the offset word's place in the animation
    bytes samples;
};

bool fits16(std::int64_t v)
{
    return v >= -32768 && v <= 32767;
}

std::int32_t inverse(std::int32_t scale)
{
    // The reciprocal in the same fixed point: twice fxone gives half of fxone. A scale of 0 gives
    // 0, which avoids the division.
    return scale ? std::int32_t(std::lround(double(fxone) * fxone / scale)) : 0;
}

// One node's record: flags, then translation, rotation and scale as the flags leave them.
void noderecordof(const jointrecord& a, std::size_t node, bytes& out, tables& t,
                  std::vector<later>& parts)
{
    const std::size_t frames = a.frames.size();
    std::uint32_t flags = std::uint32_t(node) << 24;
    // Leaving here when there are no frames also protects the code below, which reads frame 0 as
    // the value to compare the others with.
    if (!a.animated[node] || frames == 0) {
        put32(out, flags | 0x3B7B); // nothing follows; as the converter sets the rest
        return;
    }
    // Which flags apply is known only once the parts have been looked at, so a zero word holds
    // their place and the last line fills it. The place is kept as an offset because out may
    // reallocate as it grows.
    const std::size_t flagsat = out.size();
    put32(out, 0);
    const std::uint32_t info = std::uint32_t(frames) << 16;
    auto value = [&](std::size_t f) -> const noderecord& { return a.frames[f].nodes[node]; };
    auto turn = [&](std::size_t f) {
        // The basis list of a frame may be shorter than its node list; a node past its end counts
        // as having none.
        return t.of(value(f).rotation,
                    node < a.frames[f].basis.size() ? a.frames[f].basis[node] : std::nullopt);
    };

    bool zero = true;
    for (std::size_t f = 0; f < frames; ++f)
        zero = zero && value(f).translation == std::array<std::int32_t, 3>{};
    // Zero on all three axes in every frame stores no words at all, and the flag also keeps the
    // axis loop from running.
    if (zero) flags |= 1u << 1;
    // The axes are judged one by one. With x and z constant and y moving, the record gets the
    // value of x, a frame word and an offset word for y, then the value of z, with bits 3 and 5
    // set.
    for (std::size_t axis = 0; axis < 3 && !zero; ++axis) {
        bool constant = true, small = true;
        for (std::size_t f = 0; f < frames; ++f) {
            constant = constant && value(f).translation[axis] == value(0).translation[axis];
            small = small && fits16(value(f).translation[axis]);
        }
        if (constant) {
            flags |= 1u << (3 + axis);
            put32(out, std::uint32_t(value(0).translation[axis]));
            continue;
        }
        put32(out, info | (small ? 1u << 29 : 0));
        // The position must be noted before the zero word is written, so that it names that word;
        // writejoint puts the samples' offset there later.
        later l{out.size(), {}};
        put32(out, 0);
        for (std::size_t f = 0; f < frames; ++f)
            (small ? put16 : put32)(l.samples, std::uint32_t(value(f).translation[axis]));
        parts.push_back(std::move(l));
    }

    const rotation none{fxone, 0, 0, 0, fxone, 0, 0, 0, fxone};
    bool still = true, identity = true;
    for (std::size_t f = 0; f < frames; ++f) {
        still = still && value(f).rotation == value(0).rotation;
        identity = identity && value(f).rotation == none;
    }
    // An identity rotation is also a still one, so this test has to come first to get the form
    // that stores nothing.
    if (identity) {
        flags |= 1u << 6;
    } else if (still) {
        flags |= 1u << 8;
        // A still rotation costs one word, the index of its table entry, and not the matrix
        // itself.
        put32(out, turn(0));
    } else {
        put32(out, info);
        later l{out.size(), {}};
        put32(out, 0);
        // The samples are 16-bit table indices, one a frame, and a node may mix both tables since
        // bit 15 of each index tells them apart.
        for (std::size_t f = 0; f < frames; ++f)
            put16(l.samples, turn(f));
        parts.push_back(std::move(l));
    }

    bool one = true;
    for (std::size_t f = 0; f < frames; ++f)
        one = one && value(f).scale == std::array<std::int32_t, 3>{fxone, fxone, fxone};
    if (one) flags |= 1u << 9;
    for (std::size_t axis = 0; axis < 3 && !one; ++axis) {
        bool constant = true, small = true;
        for (std::size_t f = 0; f < frames; ++f) {
            const std::int32_t s = value(f).scale[axis];
            constant = constant && s == value(0).scale[axis];
            // A scale is stored with its reciprocal, so both must fit 16 bits. A scale of 1/8 is
            // 512 and fits, but its reciprocal is 32768, one too many, so that axis takes 32-bit
            // samples.
            small = small && fits16(s) && fits16(inverse(s));
        }
        if (constant) {
            flags |= 1u << (11 + axis);
            put32(out, std::uint32_t(value(0).scale[axis]));
            put32(out, std::uint32_t(inverse(value(0).scale[axis])));
            continue;
        }
        put32(out, info | (small ? 1u << 29 : 0));
        later l{out.size(), {}};
        put32(out, 0);
        // Scale and reciprocal alternate, so a frame takes 4 bytes in the small form and 8 in the
        // other.
        for (std::size_t f = 0; f < frames; ++f) {
            const std::int32_t s = value(f).scale[axis];
            (small ? put16 : put32)(l.samples, std::uint32_t(s));
            (small ? put16 : put32)(l.samples, std::uint32_t(inverse(s)));
        }
        parts.push_back(std::move(l));
    }
    set32(out, flagsat, flags);
}

} // namespace

std::array<std::uint16_t, 5> basisrecord(const std::array<double, 6>& rows)
{
    // the stored values are 13 and 16 bits wide, so +1 itself comes out a step short
    auto n = std::clamp(static_cast<std::int32_t>(std::lround(rows[5] * 32768)), -32768, 32767);
    // The mask below drops the top bit of n, so the sign moves into bit 0 first. For +1, 32768 is
    // clamped to 32767 and becomes 32766; for -1, -32768 becomes -32767, of which the mask leaves
    // 1.
    n = n < 0 ? (n | 1) : (n & ~1);
    const std::uint32_t low = static_cast<std::uint32_t>(n) & 0x7FFF;
    std::array<std::uint16_t, 5> w;
    // The first word takes bits 12 to 14 of low and the fifth takes bits 0 to 2. The rows 1 0 0, 0
    // 1 0 give 0x7FF8, 0, 0, 0, 0x7FF8, as 4096 is clamped to 4095 and shifted up by 3.
    for (int i = 0; i < 5; ++i) {
        auto top = std::clamp(static_cast<std::int32_t>(std::lround(rows[i] * 4096)), -4096, 4095);
        w[i] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(top) << 3 |
                                          (low >> (3 * (4 - i)) & 7));
    }
    return w;
}

bytes writejoint(const jointrecord& a)
{
    const std::size_t nodes = a.animated.size();
    bytes out{'J', 0, 'A', 'C'};
    put16(out, a.frames.size());
    put16(out, nodes);
    put32(out, 0);
    put32(out, 0); // the compressed table, below
    put32(out, 0); // the basis table
    // The header is 0x14 bytes and the node table has 2 bytes a node, zero until the loop fills
    // them. Three nodes end at 26, so the padding puts the first record at 28.
    out.resize(0x14 + 2 * nodes);
    padto(out, 4);
    // One set of tables serves all the nodes, so a rotation that two nodes share is stored once.
    tables t;
    std::vector<later> parts;
    for (std::size_t n = 0; n < nodes; ++n) {
        set16(out, 0x14 + 2 * n, out.size());
        noderecordof(a, n, out, t, parts);
    }
    // The tables are complete only now that the node loop is over, which is why their offsets are
    // set in the header afterwards.
    set32(out, 0x0C, out.size());
    out.insert(out.end(), t.pivots.begin(), t.pivots.end());
    padto(out, 4);
    set32(out, 0x10, out.size());
    out.insert(out.end(), t.bases.begin(), t.bases.end());
    padto(out, 4);
    // Samples come last, in the order their records asked for them; each block is padded so that
    // the next starts on 4 bytes.
    for (const later& l : parts) {
        set32(out, l.at, out.size());
        out.insert(out.end(), l.samples.begin(), l.samples.end());
        padto(out, 4);
    }
    return out;
}

core::result<bytes> writebca0(std::span<const jointrecord> anims)
{
    if (anims.empty() || anims.size() > 255)
        return core::failure(std::to_string(anims.size()) +
                             " joint animations: a file holds 1 to 255");
    std::vector<std::string> names;
    std::vector<bytes> data;
    for (const jointrecord& a : anims) {
        if (a.frames.size() > 0xFFFF || a.animated.size() > 0xFFFF)
            return core::failure("joint animation '" + a.name + "' has " +
                                 std::to_string(a.frames.size()) +
                                 " frames: an animation holds 65535");
        names.push_back(a.name);
        data.push_back(writejoint(a));
        // the node table's offsets are 16 bits: the records must end within them
        if (0x14 + 2 * a.animated.size() + 64 * a.animated.size() > 0xFFFF)
            return core::failure("joint animation '" + a.name +
                                 "' animates more nodes than "
                                 "its node table reaches");
    }
    if (auto why = badname(names)) return core::failure("animation names: " + *why);
    // The entries hold offsets that lie past the dictionary, so its size is needed first. A trial
    // one with zero entries gives it, which relies on the size depending on the names and not on
    // the values.
    const std::size_t dict = writedictionary(names, 4, bytes(4 * names.size())).size();
    bytes entries, body;
    for (const bytes& d : data) {
        // Offsets count from the block's start: 8 bytes of magic and size, the dictionary, then
        // the animations before this one.
        put32(entries, 8 + dict + body.size());
        body.insert(body.end(), d.begin(), d.end());
        padto(body, 4);
    }
    bytes block{'J', 'N', 'T', '0'};
    put32(block, 8 + dict + body.size());
    const bytes dictionary = writedictionary(names, 4, entries);
    block.insert(block.end(), dictionary.begin(), dictionary.end());
    block.insert(block.end(), body.begin(), body.end());
    return writeblockfile("BCA0", 1, std::span(&block, 1));
}

} // namespace tavrik::ds
