// The texture transform reader: five (info, value) pairs per material.

#include "core/bytestream.h"
#include "core/dictionary.h"
#include "core/numbers.h"
#include "ds/anim/readers.h"
#include "ds/anim/tracks.h"

namespace tavrik::ds
{

using core::bytestream;
using core::dictentry;
using core::fx16;
using core::fx32;
using core::read32;
using core::readdictionary;

namespace
{

constexpr std::size_t headersize = 8; // the material dictionary follows
constexpr std::size_t entrysize = 40; // scale s, scale t, rotation, translation s, translation t

// With bit 29 set, `value` is the quantity itself; otherwise it is the offset of the samples from
// the animation's start.
struct rawpart {
    std::uint32_t info = 0; // bits 0-15 frame count, 28 fx16, 29 constant, 30-31 step
    std::uint32_t value = 0;
};

// Decodes the parts of one animation. `budget` is a reference, so what is taken here stays taken
// for the caller; `why` holds the reason after a method has returned none.
struct reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    samplebudget& budget;
    std::string why;

    // The samples' words of an animated part and its span; none, with `why`, when damaged.
    std::optional<std::vector<std::uint32_t>> words(const rawpart& p, std::size_t width,
                                                    framespan& span)
    {
        // Tracks here start at frame 0. An info of 0x40000009 has 9 frames and step bits 1: step
        // 2, (9 - 0 + 2 - 1) / 2 = 5 samples, for frames 0, 2, 4, 6 and 8. A frame count of 0 is
        // refused by spanof, which fills `why`.
        auto s = spanof(0, p.info & 0xFFFF, p.info >> 30, why);
        if (!s) return std::nullopt;
        span = *s;
        auto w = readwords(bytes, at + p.value, span.count, width);
        if (!w) {
            why = "samples past the end of the file";
            return std::nullopt;
        }
        if (!budget.take(span.count)) {
            why = overbudget;
            return std::nullopt;
        }
        return w;
    }

    std::optional<track<float>> number(const rawpart& p)
    {
        // The constant bit is tested first: bit 28, the frame count and the step then play no
        // part, and the value is read as fx32.
        if (p.info & (1u << 29)) return constanttrack(fx32(p.value));
        const bool half = p.info & (1u << 28);
        framespan span;
        auto w = words(p, half ? 2 : 4, span);
        if (!w) return std::nullopt;
        std::vector<float> values;
        values.reserve(w->size());
        for (std::uint32_t v : *w)
            values.push_back(half ? fx16(v) : fx32(v));
        return animatedtrack(span, at + p.value, half ? 2 : 4, std::move(values));
    }

    // sin in the low 16 bits, cos in the high, both fx16, inline or one pair per sample
    std::optional<track<texrotation>> rotation(const rawpart& p)
    {
        auto pair = [](std::uint32_t v) { return texrotation{fx16(v), fx16(v >> 16)}; };
        // Bit 28 is not consulted for a rotation: its samples take 4 bytes each, one sin and cos
        // pair.
        if (p.info & (1u << 29)) return constanttrack(pair(p.value));
        framespan span;
        auto w = words(p, 4, span);
        if (!w) return std::nullopt;
        std::vector<texrotation> values;
        values.reserve(w->size());
        for (std::uint32_t v : *w)
            values.push_back(pair(v));
        return animatedtrack(span, at + p.value, 4, std::move(values));
    }
};

} // namespace

core::result<srtanim> readsrt(std::span<const std::uint8_t> bytes, std::size_t at,
                              samplebudget& budget)
{
    // Only the outcome matters here: the stream is dropped and the header bytes are indexed
    // directly below, which relies on this check having passed.
    if (core::result<bytestream> opened = openanim(bytes, at, headersize, animkind::srt); !opened)
        return opened.error();
    srtanim a;
    // Low byte first: 0x2C, 0x01 gives 300.
    a.framecount = bytes[at + 4] | bytes[at + 5] << 8;
    a.flags = bytes[at + 6];
    a.convention = bytes[at + 7];
    auto entries = readdictionary(bytes, at + headersize, entrysize);
    if (!entries) return core::failure("material dictionary past the end of the file", at);
    reader r{bytes, at, budget, {}};
    static const char* const partnames[5] = {"scale s", "scale t", "rotation", "translation s",
                                             "translation t"};
    for (const dictentry& e : *entries) {
        bytestream s{bytes, e.data};
        std::array<rawpart, 5> raw;
        for (rawpart& p : raw) {
            p.info = read32(s);
            p.value = read32(s);
        }
        srttracks m;
        m.material = e.name;
        // In the order of `partnames` and the stored pairs. Slot 2 is null because the rotation
        // has another type; the `i == 2` branch keeps it from being dereferenced. The pointers aim
        // into this `m`, so they are built anew for each material.
        track<float>* numbers[5] = {&m.scales, &m.scalet, nullptr, &m.transs, &m.transt};
        for (int i = 0; i < 5; ++i) {
            bool ok = true;
            if (i == 2) {
                auto t = r.rotation(raw[i]);
                if ((ok = t.has_value())) m.rotation = std::move(*t);
            } else {
                auto t = r.number(raw[i]);
                if ((ok = t.has_value())) *numbers[i] = std::move(*t);
            }
            // The first damaged part fails the whole animation, so `r.why` still holds that part's
            // reason.
            if (!ok)
                return core::failure(
                    "material '" + m.material + "', " + partnames[i] + ": " + r.why, at);
        }
        a.materials.push_back(std::move(m));
    }
    return a;
}

} // namespace tavrik::ds
