// encodeexact, encodelossy and encodeinpalette for the formats with a colour per texel: the
// palette built from the pixels' own 15-bit colours when it fits, else quantised.
#include "ds/import/palettes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "ds/import/psnr.h"
#include "ds/import/quantise.h"
#include "ds/import/shown.h"

namespace tavrik::ds
{

namespace
{

// Encodes images into the formats with a value per texel, as a group that shares one palette or,
// in direct colour, has none. The exact path packs the pixels' 15-bit codes first and then
// compares the shown result with the images, so that comparison has the last word on whether a
// format fits. The lossy path quantises the visible colours to a palette and has encodeinpalette
// map each image to it, while direct colour is rounded channel by channel. Both paths keep entry 0
// for transparent pixels when a format without alpha bits needs it.
constexpr widening shown = widening::replicate;

bool alphaformat(texformat f)
{
    return f == texformat::a3i5 || f == texformat::a5i3;
}

// The 15-bit colour whose widening, either way, gives back an image's colour that came from one.
std::uint16_t exactcode(core::rgba c)
{
    // The low three bits are dropped unchecked: red 255, green 0, blue 8 gives 31 | 0 | 1 << 10 =
    // 0x041F, and so would blue 9. showsexactly finds such losses later.
    return std::uint16_t(c.r >> 3 | (c.g >> 3) << 5 | (c.b >> 3) << 10);
}

// The texel data of one image: palette indices, with a3i5's and a5i3's alpha beside them.
std::vector<std::uint8_t> packtexels(texformat f, std::span<const std::size_t> index,
                                     std::span<const unsigned> alpha)
{
    std::vector<std::uint8_t> out;
    if (f == texformat::a3i5 || f == texformat::a5i3 || f == texformat::colour256) {
        // The alpha sits above the index: in a3i5, index 4 with alpha 7 is 4 | 7 << 5 = 0xE4.
        // colour256 ignores the shift.
        const unsigned shift = f == texformat::a3i5 ? 5 : 3;
        out.resize(index.size());
        for (std::size_t i = 0; i < index.size(); ++i)
            out[i] = std::uint8_t(index[i] | (alphaformat(f) ? alpha[i] << shift : 0));
        return out;
    }
    // The first texel takes the lowest bits: at 4 bits each, indices 1 and 2 make 0x21. The number
    // of texels must be a multiple of `perbyte`, since the size of `out` is rounded down.
    const std::size_t bits = std::size_t(texelbits(f)), perbyte = 8 / bits;
    out.assign(index.size() / perbyte, 0);
    for (std::size_t i = 0; i < index.size(); ++i)
        out[i / perbyte] |= std::uint8_t(index[i] << (bits * (i % perbyte)));
    return out;
}

texentry entryof(const core::image& img, texformat f, bool color0)
{
    texentry t;
    t.format = f;
    t.color0 = color0;
    t.width = img.width;
    t.height = img.height;
    return t;
}

std::vector<std::uint8_t> packdirect(std::span<const std::uint16_t> words)
{
    std::vector<std::uint8_t> out;
    out.reserve(2 * words.size());
    // The low byte goes first, whatever the host's byte order: 0x801F becomes 1F 80.
    for (std::uint16_t w : words) {
        out.push_back(std::uint8_t(w));
        out.push_back(std::uint8_t(w >> 8));
    }
    return out;
}

// True when every texture of the group shows its image exactly, under one widening or the other.
bool showsexactly(const encodedgroup& g, std::span<const core::image> images)
{
    // Textures and images are matched by position, so the group must hold one texture per image,
    // in the same order. Each texture may match under a different widening.
    for (std::size_t i = 0; i < images.size(); ++i)
        if (std::none_of(std::begin(allwidenings), std::end(allwidenings), [&](widening w) {
                return sameview(showtexture(g.textures[i], g.palette, w), images[i]);
            }))
            return false;
    return true;
}

std::optional<encodedgroup> exactdirect(std::span<const core::image> images)
{
    encodedgroup g;
    for (const core::image& img : images) {
        std::vector<std::uint16_t> words;
        for (const core::rgba& c : img.texels)
            words.push_back(std::uint16_t(exactcode(c) | (c.a >= 128 ? 0x8000 : 0)));
        texentry t = entryof(img, texformat::direct, false);
        t.texels = packdirect(words);
        g.textures.push_back(std::move(t));
    }
    // The words above are made without testing whether the pixels fit 15-bit colour and one bit of
    // alpha; this check turns away images that do not.
    if (!showsexactly(g, images)) return std::nullopt;
    return g;
}

// The palette formats: each distinct colour a palette entry, in the order first met; with
// `keepclear`, those of the transparent pixels of a3i5 and a5i3 too, which the DS keeps.
std::optional<encodedgroup> exactindexed(std::span<const core::image> images, texformat f,
                                         bool keepclear)
{
    const bool alpha = alphaformat(f);
    // One fully transparent pixel in any image reserves entry 0 for the whole group, as the images
    // share the palette.
    bool color0 = false;
    if (!alpha)
        for (const core::image& img : images)
            color0 |= std::any_of(img.texels.begin(), img.texels.end(),
                                  [](const core::rgba& c) { return c.a == 0; });
    encodedgroup g;
    // This entry is not put in `at`, so opaque black, whose code is also 0, gets an entry of its
    // own and does not turn transparent.
    if (color0) g.palette.push_back(0);
    std::unordered_map<std::uint16_t, std::size_t> at;
    const unsigned shift = f == texformat::a3i5 ? 5 : 3;
    for (const core::image& img : images) {
        std::vector<std::size_t> index(img.texels.size(), 0);
        std::vector<unsigned> alphas(img.texels.size(), 0);
        for (std::size_t i = 0; i < img.texels.size(); ++i) {
            const core::rgba c = img.texels[i];
            if (alpha) {
                // Only the top bits are kept, so 255 becomes 7 in a3i5 and 31 in a5i3. An alpha
                // that does not come back the same fails the final check.
                alphas[i] = c.a >> shift;
                if (c.a == 0 && !keepclear) continue;
            } else if (c.a != 255) {
                if (c.a != 0) return std::nullopt; // translucent: no palette format but two
                continue;                          // colour 0, transparent
            }
            auto [it, fresh] = at.try_emplace(exactcode(c), g.palette.size());
            if (fresh) {
                // The limit counts the reserved entry 0 too, so a transparent group has one colour
                // fewer to use.
                if (g.palette.size() == indexcolours(f)) return std::nullopt;
                g.palette.push_back(it->first);
            }
            index[i] = it->second;
        }
        texentry t = entryof(img, f, color0);
        t.texels = packtexels(f, index, alphas);
        g.textures.push_back(std::move(t));
    }
    // The palette is still empty when every pixel was skipped, as with fully transparent a3i5
    // images without `keepclear`; their index 0 needs an entry to point at.
    if (g.palette.empty()) g.palette.push_back(0);
    if (!showsexactly(g, images)) return std::nullopt;
    return g;
}

// The pixels that the palette must represent, weighted by how much they are seen.
std::vector<weighted> visiblecolours(std::span<const core::image> images, texformat f)
{
    std::vector<weighted> out;
    for (const core::image& img : images)
        for (const core::rgba& c : img.texels) {
            if (alphaformat(f)) {
                // The weight is alpha squared, as a squared error of premultiplied colour grows:
                // alpha 128 weighs about 0.25, alpha 255 weighs 1.
                if (c.a > 0) out.push_back({c, float(c.a) * float(c.a) / (255.f * 255.f)});
            } else if (c.a >= 128) {
                out.push_back({c, 1});
            }
        }
    return out;
}

// Direct colour: each channel to its nearest 5-bit value, the rounding error carried on in
// Floyd-Steinberg's shares when `dither`.
texentry lossydirect(const core::image& img, bool dither)
{
    const std::size_t w = std::size_t(img.width), h = std::size_t(img.height);
    std::vector<std::uint16_t> words(w * h);
    // Pixel x keeps its carried error in cell x + 1; the spare cell at each end takes the shares
    // that fall outside the image, so the edges need no test.
    std::vector<std::array<float, 3>> row(w + 2), next(w + 2);
    for (std::size_t y = 0; y < h; ++y) {
        // Odd rows run from right to left, which keeps the error from drifting to one side;
        // `ahead` and `behind` swap with the direction.
        const bool back = y % 2 == 1;
        for (std::size_t j = 0; j < w; ++j) {
            const std::size_t x = back ? w - 1 - j : j, i = y * w + x;
            const core::rgba c = img.texels[i];
            const bool visible = c.a >= 128;
            std::array<unsigned, 3> k;
            const std::uint8_t channel[3] = {c.r, c.g, c.b};
            for (std::size_t ch = 0; ch < 3; ++ch) {
                // A transparent pixel neither takes nor passes on error, so its unseen colour does
                // not tint its neighbours.
                const float wanted = channel[ch] + (dither && visible ? row[x + 1][ch] : 0.f);
                k[ch] = nearest5(int(std::lround(wanted)), shown);
                if (!dither || !visible) continue;
                // The limit stops error from piling up where the wanted value lies beyond what a
                // channel can show.
                const float err = std::clamp(wanted - widen5(k[ch], shown), -16.f, 16.f);
                const std::size_t ahead = back ? x : x + 2, behind = back ? x + 2 : x;
                // The shares add up to the whole error: an error of 16 sends 7 ahead, and 3, 5 and
                // 1 to the row below.
                row[ahead][ch] += err * 7 / 16;
                next[behind][ch] += err * 3 / 16;
                next[x + 1][ch] += err * 5 / 16;
                next[ahead][ch] += err * 1 / 16;
            }
            words[i] = std::uint16_t(k[0] | k[1] << 5 | k[2] << 10 | (visible ? 0x8000 : 0));
        }
        // After the swap `next` holds the errors of the finished row, which must be cleared before
        // the following row adds its own.
        row.swap(next);
        std::fill(next.begin(), next.end(), std::array<float, 3>{});
    }
    texentry t = entryof(img, texformat::direct, false);
    t.texels = packdirect(words);
    return t;
}

} // namespace

std::optional<encodedgroup> encodeexact(std::span<const core::image> images, texformat f)
{
    if (f == texformat::block4x4 || images.empty()) return std::nullopt;
    if (f == texformat::direct) return exactdirect(images);
    // The first try keeps the colours under transparent a3i5 and a5i3 pixels. These can overfill
    // the palette although nobody sees them, so those formats get a second try without them; the
    // other formats do not read the flag.
    if (std::optional<encodedgroup> g = exactindexed(images, f, true)) return g;
    if (alphaformat(f)) return exactindexed(images, f, false);
    return std::nullopt;
}

encodedgroup encodelossy(std::span<const core::image> images, texformat f, bool dither, quality q)
{
    encodedgroup g;
    if (f == texformat::direct) {
        for (const core::image& img : images)
            g.textures.push_back(lossydirect(img, dither));
        return g;
    }
    bool color0 = false;
    if (!alphaformat(f))
        for (const core::image& img : images)
            color0 |= std::any_of(img.texels.begin(), img.texels.end(),
                                  [](const core::rgba& c) { return c.a < 128; });
    const std::vector<weighted> colours = visiblecolours(images, f);
    // The quantiser gets one colour fewer when entry 0 is reserved, for example 15 of 16, so the
    // insertion below cannot pass the format's limit.
    g.palette = quantise(colours, indexcolours(f) - (color0 ? 1 : 0), q == quality::best);
    // This comes before the insertion so that a real colour follows entry 0 even when no pixel is
    // visible; the palette is then two zeros.
    if (g.palette.empty()) g.palette.push_back(0);
    if (color0) g.palette.insert(g.palette.begin(), 0);
    for (const core::image& img : images)
        g.textures.push_back(encodeinpalette(img, f, g.palette, color0, dither));
    return g;
}

texentry encodeinpalette(const core::image& img, texformat f,
                         std::span<const std::uint16_t> palette, bool color0, bool dither)
{
    const bool alpha = alphaformat(f);
    // A palette of a single colour is used whole even with `color0`, so `colours` is not empty
    // unless the palette is.
    const std::size_t first = color0 && !alpha && palette.size() > 1 ? 1 : 0;
    const std::span<const std::uint16_t> colours = palette.subspan(first);
    std::vector<std::uint8_t> use(img.texels.size()), hidden(img.texels.size());
    std::vector<unsigned> alphas(img.texels.size(), 0);
    for (std::size_t i = 0; i < img.texels.size(); ++i) {
        const std::uint8_t a = img.texels[i].a;
        if (f == texformat::a3i5) alphas[i] = nearest3(a, shown);
        if (f == texformat::a5i3) alphas[i] = nearest5(a, shown);
        // In a3i5 and a5i3 the rounded alpha decides, so a faint pixel that rounds to 0 counts as
        // hidden. In the other formats without `color0`, every pixel is seen, whatever its alpha.
        const bool seen = alpha ? alphas[i] > 0 : !color0 || a >= 128;
        use[i] = seen;
        hidden[i] = alpha && !seen;
    }
    std::vector<std::size_t> index = mapcolours(img, use, colours, dither);
    // a transparent a3i5 or a5i3 texel still has a colour: its nearest, undithered
    const std::vector<std::size_t> plain = mapcolours(img, hidden, colours, false);
    for (std::size_t i = 0; i < index.size(); ++i) {
        if (hidden[i]) index[i] = plain[i];
        // mapcolours counts from the start of `colours`, so its index 0 is palette entry 1 when
        // entry 0 is set aside. Pixels left to transparency are not shifted.
        if (use[i] || hidden[i]) index[i] += first;
    }
    texentry t = entryof(img, f, color0 && !alpha);
    t.texels = packtexels(f, index, alphas);
    return t;
}

} // namespace tavrik::ds
