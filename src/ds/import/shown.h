// What the DS shows of an encoded texture: 5-bit values widened to 8 bits, and the texels
// decoded by the texel decoder. The encoders measure their error against it.
#pragma once

#include <cstdint>
#include <span>

#include "core/decode.h"
#include "ds/import/records.h"

namespace tavrik::ds
{

// How 5-bit values become 8-bit ones (core/widen.h): `replicate` is the DS's (31 to 255),
// `shift` the classic reading's (31 to 248). v8 >> 3 gives v back from either.
using core::allwidenings;
using core::widening;

std::uint8_t widen5(unsigned v, widening w);
// A3I5's 3-bit alpha, which the DS takes as the 5-bit a << 2 | a >> 1, in 8 bits.
std::uint8_t widen3(unsigned a, widening w);
core::rgba widencolour(std::uint16_t colour, widening w); // opaque

// The 5-bit value whose widening lies nearest to the 8-bit `v`.
unsigned nearest5(int v, widening w);
unsigned nearest3(int a, widening w); // the same for A3I5's alpha

// The texture decoded with `palette` by the texel decoder, every 5-bit value widened by `w`.
core::image showtexture(const texentry& t, std::span<const std::uint16_t> palette, widening w);

} // namespace tavrik::ds
