// place: the colours of a block looked up among the palette's pairs and runs of two pairs,
// else appended; four- and three-colour codes before two-colour ones reuse the most.
#include "ds/import/palette4x4.h"

#include <algorithm>

namespace tavrik::ds
{

namespace
{

// Builds the palette of 4x4 textures block by block and packs the finished blocks into bytes.
// place looks up a block's colours under a sorted key, so their order in the palette does not
// matter, and appends them if the search fails. append passes each new pair to remember, which
// keeps the maps in step with `colours`; storeblocks writes blocks in the form that place returns.
template <std::size_t n> std::array<std::uint16_t, n> sorted(const std::uint16_t* c)
{
    std::array<std::uint16_t, n> key;
    std::copy_n(c, n, key.begin());
    std::sort(key.begin(), key.end());
    return key;
}

// Notes where the new pair k lies, and the run of two that it ends.
void remember(palette4x4& p, std::size_t k)
{
    const std::uint16_t* c = p.colours.data();
    p.pairs.try_emplace(sorted<2>(c + 2 * k), k);
    if (k == 0) return;
    p.threes.try_emplace(sorted<3>(c + 2 * (k - 1)), k - 1);
    p.fours.try_emplace(sorted<4>(c + 2 * (k - 1)), k - 1);
}

std::size_t append(palette4x4& p, std::span<const std::uint16_t> colours)
{
    const std::size_t at = p.size();
    // Colours go in as whole pairs, an odd last one doubled: A, B, C are stored as A, B, C, C, and
    // remember then files A, B, C in `threes`.
    for (std::size_t k = 0; k < colours.size(); k += 2) {
        p.colours.push_back(colours[k]);
        p.colours.push_back(k + 1 < colours.size() ? colours[k + 1] : colours[k]);
        remember(p, p.size() - 1);
    }
    return at;
}

} // namespace

std::array<std::uint16_t, 4> coloursat(std::span<const std::uint16_t> palette, std::size_t address,
                                       unsigned mode)
{
    std::array<std::uint16_t, 4> c{};
    // Addresses count pairs, so address 3 starts at colour 6; slots the mode does not use stay 0.
    for (std::size_t k = 0; k < paletteslots(mode); ++k)
        c[k] = palette[2 * address + k];
    return c;
}

storedblock place(palette4x4& p, const blocktarget& t, const blockcode& code, widening w)
{
    const std::uint16_t* c = code.colours.data();
    std::size_t at = 0;
    if (code.mode == 2) {
        auto found = p.fours.find(sorted<4>(c));
        at = found != p.fours.end() ? found->second : append(p, {c, 4});
    } else if (code.mode == 0) {
        auto found = p.threes.find(sorted<3>(c));
        at = found != p.threes.end() ? found->second : append(p, {c, 3});
    } else {
        auto found = p.pairs.find(sorted<2>(c));
        at = found != p.pairs.end() ? found->second : append(p, {c, 2});
    }
    // The colours found may lie in another order than in `code`, whose texels would then pick the
    // wrong ones.
    const blockcode again = evaluate(t, code.mode, coloursat(p.colours, at, code.mode), w);
    return {code.mode, at, again.texels};
}

void storeblocks(std::span<const storedblock> blocks, texentry& t)
{
    t.texels.clear();
    t.index.clear();
    for (const storedblock& b : blocks) {
        for (int k = 0; k < 4; ++k)
            t.texels.push_back(std::uint8_t(b.texels >> (8 * k)));
        // The address must be below maxpairs to keep clear of the mode bits: address 5 in mode 2
        // gives 0x8005, stored as 05 80.
        const unsigned word = unsigned(b.address) | b.mode << 14;
        t.index.push_back(std::uint8_t(word));
        t.index.push_back(std::uint8_t(word >> 8));
    }
}

} // namespace tavrik::ds
