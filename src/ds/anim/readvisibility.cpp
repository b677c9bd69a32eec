// The visibility reader: frame and node counts, the size field, and one bit per frame and node.

#include "core/bytestream.h"
#include "ds/anim/readers.h"
#include "ds/anim/tracks.h"

namespace tavrik::ds
{

using core::bytestream;
using core::read16;

namespace
{

constexpr std::size_t headersize = 0x0C; // the bits follow

} // namespace

core::result<visibilityanim> readvisibility(std::span<const std::uint8_t> bytes, std::size_t at,
                                            samplebudget& budget)
{
    core::result<bytestream> opened = openanim(bytes, at, headersize, animkind::visibility);
    if (!opened) return opened.error();
    bytestream& s = *opened;
    visibilityanim a;
    a.framecount = static_cast<int>(read16(s));
    a.nodecount = static_cast<int>(read16(s));
    const std::size_t size = read16(s);
    // the size field counts the header and the whole words of bits: a size that does not match
    // the counts means that one of the three is damaged
    const std::uint64_t bits = std::uint64_t(a.framecount) * std::uint64_t(a.nodecount);
    const std::size_t words = static_cast<std::size_t>((bits + 31) / 32);
    if (size != headersize + 4 * words) {
        return core::failure("its size field says " + std::to_string(size) + " bytes, where " +
                                 std::to_string(a.framecount) + " frames of " +
                                 std::to_string(a.nodecount) + " nodes take " +
                                 std::to_string(headersize + 4 * words),
                             at);
    }
    auto stored = readwords(bytes, at + headersize, words, 4);
    if (!stored) return core::failure("bits past the end of the file", at);
    if (!budget.take(words)) return core::failure(overbudget, at);
    a.bits = std::move(*stored);
    return a;
}

} // namespace tavrik::ds
