// The encoders of the per-texel formats: the palette formats (a3i5, 4-, 16- and 256-colour,
// a5i3) and direct colour. encodetextures calls them; the 4x4 encoder is in encode4x4.h.
#pragma once

#include <optional>
#include <span>

#include "core/decode.h"
#include "ds/import/records.h"

namespace tavrik::ds
{

// The images in format `f` (not 4x4) with one palette, giving back texels that show exactly
// the images, under the DS's widening or the classic one; none when the format cannot.
// Transparent pixels take palette colour 0 in the 4-, 16- and 256-colour formats, which are
// then marked colour-0 transparent.
std::optional<encodedgroup> encodeexact(std::span<const core::image> images, texformat f);

// The images in format `f` (not 4x4) as near as the format lets them show: their colours
// quantised to the palette that the format holds (shared by all of them), with Floyd-Steinberg
// dithering when `dither`. In the formats with one bit of alpha, pixels below alpha 128 become
// transparent.
encodedgroup encodelossy(std::span<const core::image> images, texformat f, bool dither, quality q);

// One image in format `f` (a palette format) indexing the given palette, each pixel taking
// the colour nearest to it; with `color0`, colour 0 is transparent and pixels below alpha 128
// take it.
texentry encodeinpalette(const core::image& img, texformat f,
                         std::span<const std::uint16_t> palette, bool color0, bool dither);

} // namespace tavrik::ds
