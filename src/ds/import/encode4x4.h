// The 4x4 encoder: textures of 4x4 texel blocks that share one palette of colour pairs.
#pragma once

#include <optional>
#include <span>

#include "core/decode.h"
#include "ds/import/records.h"

namespace tavrik::ds
{

// The pairs of colours a 4x4 palette may hold for `blocks` blocks when the blocks' own colours
// need more: one pair for every four blocks (a byte of palette a block, half its index data),
// but at least 1024 (4 KiB) or one a block, and at most 4096 (16 KiB, a sixth of the most
// palette memory the DS has).
std::size_t pairbudget(std::size_t blocks);

// The images as 4x4 textures that show them exactly, under the DS's widening or the classic
// one, with one palette; none when some block cannot be or the palette would pass what a
// block's address reaches.
std::optional<encodedgroup> encode4x4exact(std::span<const core::image> images);

// The images as 4x4 textures with one palette: each block's best code with colours of its own
// (the two-colour modes searched from the colours' principal axis, the four-colour ones by
// k-means), their colours placed in the palette and reused where they repeat; and when that
// palette would hold more than `budget` pairs (0: pairbudget() of the blocks), the palette of
// shared pairs.
encodedgroup encode4x4(std::span<const core::image> images, quality q, std::size_t budget = 0);

// What the image shows with each block given its best code and colours of its own, as if the
// palette had no bound: the most the blocks' search reaches, for measuring the shared palette.
core::image limit4x4(const core::image& img, quality q);

} // namespace tavrik::ds
