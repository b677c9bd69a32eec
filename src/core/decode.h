// Texel decoding: one material's raw texels and palette to a mirrored RGBA image.
// Used by maketexture (upload), tavrik-textures (export), the tests and the benchmark.
#pragma once

#include "core/records.h"
#include "core/widen.h"

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrik::core
{

// Texels in the order of the texel data: texel i is column i % width of row i / width.
struct image {
    int width = 0, height = 0;
    std::vector<rgba> texels;
};
static_assert(sizeof(rgba) == 4, "texels go to OpenGL and libpng as 4 bytes each");

// A texel whose colour the file does not give: a palette format without a bound palette,
// an index or 4x4 palette address past the palette's colours, texel or index data shorter
// than the image. Opaque magenta with components of 255, which no 15-bit colour reaches in the
// classic widening (its channels stop at 248), so a damaged texture shows plainly there.
constexpr rgba badtexel{255, 0, 255, 255};

const char* formatname(int format); // the trace's name of formats 1 to 7

// Palette colour k, or badtexel past the palette: every palette lookup goes through it.
inline rgba colourat(std::span<const rgba> pal, std::size_t k)
{
    return k < pal.size() ? pal[k] : badtexel;
}

// A colour whose channels are 5-bit values shifted by 3 (as the palette reader gives them), its
// alpha too, as `w` widens it; 0 and 255 stay.
inline rgba widened(rgba c, widening w)
{
    if (w == widening::shift) return c;
    std::uint32_t packed = std::bit_cast<std::uint32_t>(c);
    rewiden(packed);
    return std::bit_cast<rgba>(packed);
}

// Each decoder fills all width x height texels of `out` (which has that size), with
// badtexel where the data or the palette runs short. `pal` holds the colours as the palette
// reader gives them; the texels' colours and alphas are widened by `w`.
using decoder = void (*)(std::span<const std::uint8_t> texdata, int width, int height,
                         std::span<const std::uint8_t> spdata, std::span<const rgba> pal,
                         std::span<rgba> out, widening w);
void decodea3i5(std::span<const std::uint8_t> texdata, int width, int height,
                std::span<const std::uint8_t> spdata, std::span<const rgba> pal,
                std::span<rgba> out, widening w = widening::shift);
void decode4color(std::span<const std::uint8_t> texdata, int width, int height,
                  std::span<const std::uint8_t> spdata, std::span<const rgba> pal,
                  std::span<rgba> out, widening w = widening::shift);
void decode16color(std::span<const std::uint8_t> texdata, int width, int height,
                   std::span<const std::uint8_t> spdata, std::span<const rgba> pal,
                   std::span<rgba> out, widening w = widening::shift);
void decode256color(std::span<const std::uint8_t> texdata, int width, int height,
                    std::span<const std::uint8_t> spdata, std::span<const rgba> pal,
                    std::span<rgba> out, widening w = widening::shift);
void decode4x4(std::span<const std::uint8_t> texdata, int width, int height,
               std::span<const std::uint8_t> spdata, std::span<const rgba> pal, std::span<rgba> out,
               widening w = widening::shift);
void decodea5i3(std::span<const std::uint8_t> texdata, int width, int height,
                std::span<const std::uint8_t> spdata, std::span<const rgba> pal,
                std::span<rgba> out, widening w = widening::shift);
void decodedirect(std::span<const std::uint8_t> texdata, int width, int height,
                  std::span<const std::uint8_t> spdata, std::span<const rgba> pal,
                  std::span<rgba> out, widening w = widening::shift);

// The image mirrored by a material's repeat value: 7 doubles the width, 11 the height,
// 15 both; any other value returns it unchanged.
image mirrorimage(image src, int repeat);

// What a texture's image is decoded from: its format, size and raw data, and a palette.
struct texels {
    int format = 0;      // 1..7; any other value gives an image of badtexel
    bool color0 = false; // palette formats 2, 3 and 4: palette colour 0 is transparent, as on
                         // the DS (texture parameter bit 29)
    int width = 0, height = 0;
    std::span<const std::uint8_t> texdata, spdata;
    std::span<const rgba> palette; // as the palette reader gives it
    widening widen = widening::shift;
};
// The decoded image, not mirrored, with room reserved for `room` times its texels. Reads
// nothing outside the spans. Throws std::bad_alloc when the image cannot be allocated.
image decodetexels(const texels& t, std::size_t room = 1);

// The image that is uploaded for one material of a non-zero format, mirrored by its repeat;
// colour 0 of formats 3 and 4 (not of format 2, in the classic reading) becomes transparent
// when color0 is set. Reads nothing outside
// the material's buffers and leaves the material as it is. Throws std::bad_alloc when the
// image cannot be allocated.
image decodematerial(const matinfo& m);

} // namespace tavrik::core
