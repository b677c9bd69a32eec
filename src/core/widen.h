// How a 5-bit colour or alpha value becomes 8 bits: the classic reading's shift or the DS's bit
// replication. The texel decoder, the palette reader, the DS scene's colours and the texture
// encoder use it.
#pragma once

#include <cstdint>

namespace tavrik::core
{

enum class widening {
    replicate, // (v << 3) | (v >> 2): 0 stays 0 and 31 becomes 255, as the DS shows colours
    shift,     // v << 3: 31 becomes 248, the classic reading's
};
constexpr widening allwidenings[] = {widening::replicate, widening::shift};

// The DS's widening, in place, of four 8-bit channels packed in a 32-bit word (or in each word
// of a vector of them), each holding its 5-bit value in its top five bits (v << 3, what the
// classic widening gives, or a mix of such values): the top bits stay and their top three are
// copied below them. 0 and 255 stay as they are.
template <class words> constexpr void rewiden(words& c)
{
    c = (c & 0xF8F8F8F8u) | (c >> 5 & 0x07070707u);
}

// A 5-bit value (the low five bits of v) widened to 8 bits.
constexpr std::uint8_t widen(std::uint32_t v, widening w)
{
    std::uint32_t c = (v & 31) << 3;
    if (w == widening::replicate) rewiden(c);
    return static_cast<std::uint8_t>(c);
}

// A3I5's 3-bit alpha as the DS takes it, in 5 bits: 7 becomes 31.
constexpr std::uint32_t alpha5of3(std::uint32_t a)
{
    a &= 7;
    return (a << 2) | (a >> 1);
}

// A 5-bit value as the DS widens it, on the scale 0 to 1 (31 is 1).
constexpr float unitof(std::uint32_t v)
{
    return static_cast<float>(widen(v, widening::replicate)) / 255.0f;
}

static_assert(widen(31, widening::replicate) == 255 && widen(16, widening::replicate) == 132 &&
              widen(1, widening::replicate) == 8 && widen(31, widening::shift) == 248);

} // namespace tavrik::core
