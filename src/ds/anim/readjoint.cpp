// The joint animation reader: node track records, their samples and the two rotation tables.
#include <cstdio>

#include "core/bytestream.h"
#include "core/numbers.h"
#include "core/rotation.h"
#include "ds/anim/readers.h"
#include "ds/anim/rotation.h"
#include "ds/anim/tracks.h"

namespace tavrik::ds
{

using core::bytestream;
using core::fits;
using core::fx16;
using core::fx32;
using core::pivotrotation;
using core::read16;
using core::read32;
using core::seekto;

namespace
{

constexpr std::size_t nodetable = 0x14; // the u16 offsets of the node records start here
constexpr std::size_t pivotsize = 6;    // bytes of a compressed rotation record
constexpr std::size_t basissize = 10;   // bytes of a basis rotation record

// One stored part: its inline words when constant, else the track info and the samples' offset.
struct rawpart {
    // Parts the record leaves out keep this default, so addstarts takes no sample offset from
    // them.
    bool constant = true;
    std::uint32_t word0 = 0;
    // A constant scale's inverse, or an animated part's sample offset, counted from the
    // animation's start and not the file's.
    std::uint32_t word1 = 0;
};

struct rawnode {
    std::uint32_t flags = 1;
    std::array<rawpart, 3> trans;
    rawpart rot;
    std::array<rawpart, 3> scale;
};

// The tests run in order of precedence: bit 0 overrules the part's own bits, and identity wins
// over model when both are set. readrawnode and buildnode must pass the same bit pairs, since only
// a part that comes out as track has words in the record.
partfrom partof(std::uint32_t flags, std::uint32_t identitybit, std::uint32_t modelbit)
{
    if (flags & 1) return partfrom::model; // not animated at all
    if (flags & identitybit) return partfrom::identity;
    if (flags & modelbit) return partfrom::model;
    return partfrom::track;
}

// An animated part takes two words, info and offset. A constant takes one, except scale, which
// stores its inverse too and so passes `twowords`.
void readpart(bytestream& s, rawpart& p, bool constant, bool twowords)
{
    p.constant = constant;
    p.word0 = read32(s);
    if (!constant || twowords) p.word1 = read32(s);
}

// The record as stored, in the order its flags lay it out; false when it runs past the file.
bool readrawnode(bytestream& s, rawnode& n)
{
    // With flags 0x02000478, bits 3-5 make three constant translation axes, bit 6 an identity
    // rotation and bit 10 the model's scale, so the record is 4 + 3 * 4 = 16 bytes; buildnode
    // takes node 2 from the top byte.
    n.flags = read32(s);
    if (partof(n.flags, 1u << 1, 1u << 2) == partfrom::track)
        for (std::uint32_t axis = 0; axis < 3; ++axis)
            readpart(s, n.trans[axis], n.flags & (1u << (3 + axis)), false);
    if (partof(n.flags, 1u << 6, 1u << 7) == partfrom::track)
        readpart(s, n.rot, n.flags & (1u << 8), false);
    if (partof(n.flags, 1u << 9, 1u << 10) == partfrom::track)
        for (std::uint32_t axis = 0; axis < 3; ++axis)
            readpart(s, n.scale[axis], n.flags & (1u << (11 + axis)), true);
    return !s.overrun;
}

// A table's records run from its start up to the next thing the animation places after it (the
// other table, a track record, a track's samples) or to the end of the file.
std::size_t tablecount(std::size_t start, const std::vector<std::size_t>& starts,
                       std::size_t filesize, std::size_t recordsize)
{
    if (start > filesize) return 0;
    std::size_t end = filesize;
    // The table's own start is in `starts` as well; the strict comparison keeps it from ending the
    // table at once.
    for (std::size_t other : starts)
        if (other > start && other < end) end = other;
    // A table at 0x100 with the next start at 0x11F has 31 bytes, which hold five 6-byte records;
    // the odd byte is dropped.
    return (end - start) / recordsize;
}

// What the building functions share for one animation. Table positions are absolute; the counts
// stay 0, which refuses every index, until readjoint has gathered all starts. The budget is
// borrowed from the caller, and readanimfile passes the same one for each animation of a file.
struct context {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0; // the animation's start
    std::size_t pivotat = 0, pivotcount = 0;
    std::size_t basisat = 0, basiscount = 0;
    samplebudget* budget = nullptr;
};

std::string hex(std::uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

std::optional<glm::mat3> resolverotation(const context& c, std::uint32_t index, std::string& why)
{
    const std::uint32_t record = index & 0x7FFF;
    // Bit 15 picks the table and the low 15 bits the record: 0x8003 is compressed record 3, 18
    // bytes into its table, and 0x0003 is basis record 3, 30 bytes into the other.
    if (index & 0x8000) {
        if (record >= c.pivotcount) {
            why = "rotation index " + hex(index) + " beyond the compressed table, which holds " +
                  std::to_string(c.pivotcount);
            return std::nullopt;
        }
        bytestream s{c.bytes, c.pivotat + pivotsize * record};
        const std::uint32_t info = read16(s);
        // The cast to a signed 16-bit value comes before the division so that negatives survive:
        // 0xF000 is -4096 and gives -1.0, while 0x0800 gives 0.5.
        const auto a = static_cast<std::int16_t>(read16(s));
        const auto b = static_cast<std::int16_t>(read16(s));
        if ((info & 15) > 8) {
            why = "compressed rotation " + std::to_string(record) + " has pivot index " +
                  std::to_string(info & 15);
            return std::nullopt;
        }
        return pivotrotation(info & 15, info & 0x10, info & 0x20, info & 0x40, a / 4096.0f,
                             b / 4096.0f);
    }
    if (record >= c.basiscount) {
        why = "rotation index " + hex(index) + " beyond the basis table, which holds " +
              std::to_string(c.basiscount);
        return std::nullopt;
    }
    bytestream s{c.bytes, c.basisat + basissize * record};
    std::array<std::uint16_t, 5> w;
    for (std::uint16_t& word : w)
        word = static_cast<std::uint16_t>(read16(s));
    return basisrotation(w);
}

// The samples' words of an animated part, with its span; none, with `why`, when damaged.
std::optional<std::vector<std::uint32_t>> partwords(context& c, const rawpart& p,
                                                    std::size_t perframe, std::size_t width,
                                                    framespan& span, std::string& why)
{
    // Info 0x60200004 passes 4, 32 and 1 to spanof; bit 29, also set here, is left to translation
    // and scale as the mark of 16-bit samples.
    std::optional<framespan> s =
        spanof(p.word0 & 0xFFFF, p.word0 >> 16 & 0xFFF, p.word0 >> 30, why);
    if (!s) return std::nullopt;
    span = *s;
    auto words = readwords(c.bytes, c.at + p.word1, perframe * span.count, width);
    if (!words) {
        why = "samples past the end of the file";
        return std::nullopt;
    }
    // The budget is charged by sample, not by word, so a scale and its inverse count once.
    if (!c.budget->take(span.count)) {
        why = overbudget;
        return std::nullopt;
    }
    return words;
}

std::optional<track<float>> translation(context& c, const rawpart& p, std::string& why)
{
    // This test comes first because a constant's word0 is the whole 32-bit value, in which bit 29
    // is an ordinary value bit.
    if (p.constant) return constanttrack(fx32(p.word0));
    const bool half = p.word0 & (1u << 29);
    framespan span;
    auto words = partwords(c, p, 1, half ? 2 : 4, span, why);
    if (!words) return std::nullopt;
    std::vector<float> values;
    values.reserve(words->size());
    for (std::uint32_t w : *words)
        values.push_back(half ? fx16(w) : fx32(w));
    return animatedtrack(span, c.at + p.word1, half ? 2 : 4, std::move(values));
}

// Samples are 16-bit table indices, resolved to matrices here, so the finished track no longer
// needs the tables. One bad index gives up the part, and with it the whole animation.
std::optional<track<glm::mat3>> rotation(context& c, const rawpart& p, std::string& why)
{
    if (p.constant) {
        auto m = resolverotation(c, p.word0 & 0xFFFF, why);
        if (!m) return std::nullopt;
        return constanttrack(*m);
    }
    framespan span;
    auto words = partwords(c, p, 1, 2, span, why);
    if (!words) return std::nullopt;
    std::vector<glm::mat3> values;
    values.reserve(words->size());
    for (std::uint32_t w : *words) {
        auto m = resolverotation(c, w, why);
        if (!m) return std::nullopt;
        values.push_back(*m);
    }
    return animatedtrack(span, c.at + p.word1, 2, std::move(values));
}

std::optional<track<scalesample>> scale(context& c, const rawpart& p, std::string& why)
{
    if (p.constant) return constanttrack(scalesample{fx32(p.word0), fx32(p.word1)});
    const bool half = p.word0 & (1u << 29);
    framespan span;
    auto words = partwords(c, p, 2, half ? 2 : 4, span, why);
    if (!words) return std::nullopt;
    // partwords was asked for two words a sample, so a count of 3 gives words 0 to 5, paired as
    // value and inverse.
    std::vector<scalesample> values(span.count);
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint32_t s = (*words)[2 * i], inv = (*words)[2 * i + 1];
        values[i] = half ? scalesample{fx16(s), fx16(inv)} : scalesample{fx32(s), fx32(inv)};
    }
    return animatedtrack(span, c.at + p.word1, half ? 4 : 8, std::move(values));
}

std::optional<nodetracks> buildnode(context& c, const rawnode& raw, std::string& why)
{
    nodetracks n;
    n.flags = raw.flags;
    n.node = static_cast<int>(raw.flags >> 24);
    n.transfrom = partof(raw.flags, 1u << 1, 1u << 2);
    n.rotfrom = partof(raw.flags, 1u << 6, 1u << 7);
    n.scalefrom = partof(raw.flags, 1u << 9, 1u << 10);
    static const char* const axes[3] = {"x", "y", "z"};
    // Parts taken from the model or identity skip their loop and keep their default tracks. On
    // failure the part and axis go before the reason, as in "translation y: samples past the end
    // of the file".
    for (int axis = 0; axis < 3 && n.transfrom == partfrom::track; ++axis) {
        auto t = translation(c, raw.trans[axis], why);
        if (!t) {
            why = std::string("translation ") + axes[axis] + ": " + why;
            return std::nullopt;
        }
        n.trans[axis] = std::move(*t);
    }
    if (n.rotfrom == partfrom::track) {
        auto t = rotation(c, raw.rot, why);
        if (!t) {
            why = "rotation: " + why;
            return std::nullopt;
        }
        n.rot = std::move(*t);
    }
    for (int axis = 0; axis < 3 && n.scalefrom == partfrom::track; ++axis) {
        auto t = scale(c, raw.scale[axis], why);
        if (!t) {
            why = std::string("scale ") + axes[axis] + ": " + why;
            return std::nullopt;
        }
        n.scale[axis] = std::move(*t);
    }
    return n;
}

void addstarts(std::size_t at, const rawnode& n, std::vector<std::size_t>& starts)
{
    auto add = [&](const rawpart& p) {
        if (!p.constant) starts.push_back(at + p.word1);
    };
    for (const rawpart& p : n.trans)
        add(p);
    add(n.rot);
    for (const rawpart& p : n.scale)
        add(p);
}

} // namespace

// Works in two passes, because the sizes of the rotation tables are not stored. The first reads
// each node's raw record and gathers the starts that bound the tables; the second decodes the
// values against the resulting counts. A failure at one node refuses the whole animation.
core::result<jointanim> readjoint(std::span<const std::uint8_t> bytes, std::size_t at,
                                  samplebudget& budget)
{
    std::string why;
    core::result<bytestream> opened = openanim(bytes, at, nodetable, animkind::joint);
    if (!opened) return opened.error();
    bytestream& s = *opened;
    jointanim a;
    // openanim leaves the stream at byte 4, with all 0x14 header bytes checked; the reads from
    // here to the basis offset must keep the stored order.
    a.framecount = static_cast<int>(read16(s));
    const std::size_t nodecount = read16(s);
    read32(s); // always 0
    context c;
    c.bytes = bytes;
    c.at = at;
    c.budget = &budget;
    c.pivotat = at + read32(s);
    c.basisat = at + read32(s);
    if (!fits(at + nodetable, 2 * nodecount, bytes.size()))
        return core::failure("node table past the end of the file", at);
    std::vector<rawnode> raws(nodecount);
    std::vector<std::size_t> starts = {c.pivotat, c.basisat};
    for (std::size_t k = 0; k < nodecount; ++k) {
        seekto(s, at + nodetable + 2 * k);
        const std::size_t record = at + read16(s);
        starts.push_back(record);
        seekto(s, record);
        if (!readrawnode(s, raws[k]))
            return core::failure(
                "node " + std::to_string(k) + ": track record past the end of the file", at);
        addstarts(at, raws[k], starts);
    }
    // Counting must wait for the loop's end: a later node's record or samples may lie closer
    // behind a table than anything seen before.
    c.pivotcount = tablecount(c.pivotat, starts, bytes.size(), pivotsize);
    c.basiscount = tablecount(c.basisat, starts, bytes.size(), basissize);
    a.nodes.reserve(nodecount);
    for (std::size_t k = 0; k < nodecount; ++k) {
        auto n = buildnode(c, raws[k], why);
        if (!n) return core::failure("node " + std::to_string(k) + ": " + why, at);
        a.nodes.push_back(std::move(*n));
    }
    return a;
}

} // namespace tavrik::ds
