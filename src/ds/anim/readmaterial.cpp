// The material colour reader: five u32 tracks per material, colours and alpha.

#include "core/bytestream.h"
#include "core/dictionary.h"
#include "core/numbers.h"
#include "ds/anim/readers.h"
#include "ds/anim/tracks.h"

namespace tavrik::ds
{

using core::bytestream;
using core::dictentry;
using core::read32;
using core::readdictionary;

namespace
{

constexpr std::size_t headersize = 8; // the material dictionary follows
constexpr std::size_t entrysize = 20; // diffuse, ambient, specular, emission, alpha

// A track word: bits 16-28 the frame count, bit 29 constant with the value in bits 0-15, else
// bits 0-15 the offset of one sample per frame, of `width` bytes.
template <class T, class F>
std::optional<track<T>> readtrack(std::span<const std::uint8_t> bytes, std::size_t at,
                                  std::uint32_t word, std::size_t width, F decode,
                                  samplebudget& budget, std::string& why)
{
    // Word 0x00100040 has bit 29 clear: 16 samples starting 0x40 bytes past the animation's start,
    // 32 bytes of them for a colour and 16 for alpha. With bit 29 set no samples are read and no
    // budget is spent.
    if (word & (1u << 29)) return constanttrack<T>(decode(word & 0xFFFF));
    auto span = spanof(0, word >> 16 & 0x1FFF, 0, why);
    if (!span) return std::nullopt;
    const std::size_t samplesat = at + (word & 0xFFFF);
    auto words = readwords(bytes, samplesat, span->count, width);
    if (!words) {
        why = "samples past the end of the file";
        return std::nullopt;
    }
    if (!budget.take(span->count)) {
        why = overbudget;
        return std::nullopt;
    }
    std::vector<T> values;
    values.reserve(words->size());
    for (std::uint32_t w : *words)
        values.push_back(decode(w));
    return animatedtrack(*span, samplesat, width, std::move(values));
}

} // namespace

// Each dictionary entry names a material and holds its five track words, whose sample offsets
// count from the animation's start, not from the entry. One damaged track refuses the whole
// animation.
core::result<materialanim> readmaterialanim(std::span<const std::uint8_t> bytes, std::size_t at,
                                            samplebudget& budget)
{
    std::string why;
    if (core::result<bytestream> opened = openanim(bytes, at, headersize, animkind::material);
        !opened)
        return opened.error();
    materialanim a;
    // The opened stream ended with the if above, so the count is taken straight from the bytes,
    // low byte first: 0x2C 0x01 gives 300. Both indices are in bounds because openanim has checked
    // all 8 header bytes.
    a.framecount = bytes[at + 4] | bytes[at + 5] << 8;
    auto entries = readdictionary(bytes, at + headersize, entrysize);
    if (!entries) return core::failure("material dictionary past the end of the file", at);
    static const char* const partnames[5] = {"diffuse", "ambient", "specular", "emission", "alpha"};
    for (const dictentry& e : *entries) {
        bytestream s{bytes, e.data};
        colourtracks m;
        m.material = e.name;
        // The order must match both the stored words and `partnames`, as `i` indexes all of them.
        track<glm::vec3>* colours[4] = {&m.diffuse, &m.ambient, &m.specular, &m.emission};
        for (int i = 0; i < 5; ++i) {
            const std::uint32_t word = read32(s);
            bool ok = true;
            if (i < 4) {
                auto t = readtrack<glm::vec3>(bytes, at, word, 2, core::colour15, budget, why);
                // The assignment inside the condition records success for the shared error exit
                // below, where `why` still holds readtrack's reason.
                if ((ok = t.has_value())) *colours[i] = std::move(*t);
            } else {
                // Alpha stays out of the array because its track holds ints, decoded from one-byte
                // samples.
                auto t = readtrack<int>(
                    bytes, at, word, 1, [](std::uint32_t v) { return static_cast<int>(v); }, budget,
                    why);
                if ((ok = t.has_value())) m.alpha = std::move(*t);
            }
            if (!ok)
                return core::failure("material '" + m.material + "', " + partnames[i] + ": " + why,
                                     at);
        }
        a.materials.push_back(std::move(m));
    }
    return a;
}

} // namespace tavrik::ds
