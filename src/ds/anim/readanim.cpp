// The animation file's header, its blocks and their dictionaries, handing each animation to the
// reader of the file's kind.
#include "ds/anim/readanim.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/bytestream.h"
#include "core/dictionary.h"
#include "core/numbers.h"
#include "core/printable.h"
#include "ds/anim/readers.h"

namespace tavrik::ds
{

using core::bytestream;
using core::dictentry;
using core::fits;
using core::printable;
using core::read16;
using core::read32;
using core::readdictionary;
using core::seekto;

namespace
{

constexpr std::size_t headersize = 16; // the block offsets follow
constexpr std::size_t dictat = 8;      // a block's dictionary follows its tag and size
constexpr std::size_t entrysize = 4;   // an animation's offset from its block's start
constexpr std::uint32_t byteorder = 0xFEFF;

// Four bytes of a magic or tag, quoted.
std::string quoted(const std::uint8_t* p)
{
    return "'" + printable({reinterpret_cast<const char*>(p), 4}, false) + "'";
}

// Reads the animation at `at` into the file's list of its kind, or notes why it was skipped.
void readone(std::span<const std::uint8_t> bytes, const dictentry& e, std::size_t at,
             samplebudget& budget, animfile& f)
{
    auto keep = [&](auto anim, auto& list) {
        if (!anim) {
            f.skipped.push_back({e.name, at, anim.error().text});
            return;
        }
        anim->name = e.name;
        anim->offset = at;
        list.push_back(std::move(*anim));
    };
    switch (f.kind) {
    case animkind::joint:
        keep(readjoint(bytes, at, budget), f.joints);
        break;
    case animkind::pattern:
        keep(readpattern(bytes, at, budget), f.patterns);
        break;
    case animkind::srt:
        keep(readsrt(bytes, at, budget), f.srts);
        break;
    case animkind::material:
        keep(readmaterialanim(bytes, at, budget), f.materials);
        break;
    case animkind::visibility:
        keep(readvisibility(bytes, at, budget), f.visibilities);
        break;
    }
}

} // namespace

core::result<bytestream> openanim(std::span<const std::uint8_t> bytes, std::size_t at,
                                  std::size_t headersize, animkind kind)
{
    if (!fits(at, headersize, bytes.size()))
        return core::failure("header past the end of the file", at);
    const core::animkindinfo& info = core::infoof(kind);
    if (std::memcmp(bytes.data() + at, info.stamp, 4) != 0)
        return core::failure(std::string("not a ") + info.words + " animation", at);
    return bytestream{bytes, at + 4};
}

core::result<animfile> readanimfile(std::span<const std::uint8_t> bytes)
{
    using core::failure;
    if (bytes.size() < headersize)
        return failure("too short for an animation file (" + std::to_string(bytes.size()) +
                       " bytes)");
    const core::animkindinfo* kind = core::animkindof(bytes);
    if (!kind) return failure("not an animation file: magic " + quoted(bytes.data()), 0);
    bytestream s{bytes, 4};
    const std::uint32_t order = read16(s);
    read16(s); // version, 1 in every file seen and not needed to read one
    const std::uint32_t size = read32(s);
    const std::uint32_t header = read16(s);
    const std::size_t blocks = read16(s);
    char text[160];
    std::size_t at = 0; // of the field that is wrong
    if (order != byteorder) {
        std::snprintf(text, sizeof text, "byte-order mark 0x%04X is not 0xFEFF", order);
        at = 4;
    } else if (size != bytes.size()) {
        std::snprintf(text, sizeof text, "the header's file size %u is not the file's %zu bytes",
                      size, bytes.size());
        at = 8;
    } else if (header != headersize) {
        std::snprintf(text, sizeof text, "header size %u is not 16", header);
        at = 12;
    } else if (blocks == 0) {
        std::snprintf(text, sizeof text, "no blocks");
        at = 14;
    } else if (!fits(headersize, 4 * blocks, bytes.size())) {
        std::snprintf(text, sizeof text, "%zu block offsets run past the end of the file", blocks);
        at = 14;
    } else {
        text[0] = 0;
    }
    if (text[0]) return failure(text, at);
    animfile f;
    f.kind = kind->kind;
    samplebudget budget = budgetfor(bytes.size());
    for (std::size_t b = 0; b < blocks; ++b) {
        seekto(s, headersize + 4 * b);
        const std::size_t block = read32(s);
        if (!fits(block, dictat, bytes.size()))
            return failure("block " + std::to_string(b) + " lies past the end of the file",
                           headersize + 4 * b);
        if (std::memcmp(bytes.data() + block, kind->tag, 4) != 0)
            return failure("block " + std::to_string(b) + " is " + quoted(bytes.data() + block) +
                               ", not '" + kind->tag + "'",
                           block);
        auto entries = readdictionary(bytes, block + dictat, entrysize);
        if (!entries)
            return failure("the animation dictionary of block " + std::to_string(b) +
                               " runs past the end of the file",
                           block + dictat);
        for (const dictentry& e : *entries) {
            seekto(s, e.data);
            readone(bytes, e, block + read32(s), budget, f);
        }
    }
    return f;
}

std::string warningline(const animwarning& w)
{
    // names come from the file: a control byte in one must not break the line
    return printable("animation '" + w.name + "' at " + core::hex(w.offset) + " skipped: " + w.what,
                     true);
}

} // namespace tavrik::ds
