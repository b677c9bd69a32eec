// encodetextures: the exact encodings tried first, then the format's nearest; the choice of
// format; each texture's PSNR.
#include "ds/import/encode.h"

#include <algorithm>
#include <limits>

#include "ds/import/encode4x4.h"
#include "ds/import/palettes.h"
#include "ds/import/psnr.h"
#include "ds/import/shown.h"

namespace tavrik::ds
{

namespace
{

std::optional<encodedgroup> exactin(std::span<const core::image> images, texformat f)
{
    // The 4x4 format has an encoder of its own because its data include index blocks besides the
    // texels. An empty result means the format cannot hold the whole group exactly.
    return f == texformat::block4x4 ? encode4x4exact(images) : encodeexact(images, f);
}

// The dither option reaches only the formats other than 4x4; the 4x4 encoder takes the quality
// alone.
encodedgroup nearestin(std::span<const core::image> images, texformat f, const encodeoptions& o)
{
    return f == texformat::block4x4 ? encode4x4(images, o.q)
                                    : encodelossy(images, f, o.dither, o.q);
}

// The bytes the group takes in texture memory: texels, 4x4 index data and the palette.
std::size_t bytesof(const encodedgroup& g)
{
    // A colour takes 2 bytes and the sum is rounded up to 8: 5 colours are 10 bytes and count as
    // 16, no palette counts 0.
    std::size_t n = (g.palette.size() * 2 + 7) / 8 * 8;
    for (const texentry& t : g.textures)
        n += t.texels.size() + t.index.size();
    return n;
}

errorsum errorof(const encodedgroup& g, std::span<const core::image> images)
{
    errorsum e;
    // Texture i must be the encoding of image i. The errors are summed over the group, so a format
    // is judged by all its images together.
    for (std::size_t i = 0; i < images.size(); ++i)
        e += measure(images[i], showtexture(g.textures[i], g.palette, widening::replicate));
    return e;
}

struct choice {
    texformat format = texformat::direct;
    encodedgroup group;
};

// The formats with a palette index per texel, of equal size the one earlier here.
constexpr texformat indexed[] = {texformat::colour4, texformat::colour16, texformat::colour256,
                                 texformat::a3i5, texformat::a5i3};

choice choose(std::span<const core::image> images, const encodeoptions& o)
{
    // A format asked for is kept even when it loses detail; the exact encoding only goes first.
    if (o.format) {
        if (std::optional<encodedgroup> g = exactin(images, *o.format)) return {*o.format, *g};
        return {*o.format, nearestin(images, *o.format, o)};
    }
    std::optional<choice> smallest;
    // The strict comparison keeps the earlier format on a tie. As the palette counts too, fewer
    // bits per texel do not win by themselves.
    for (texformat f : indexed)
        if (std::optional<encodedgroup> g = exactin(images, f))
            if (!smallest || bytesof(*g) < bytesof(smallest->group)) smallest = choice{f, *g};
    if (smallest) return *smallest;
    // 4x4 takes fewer bytes than direct colour wherever both hold the image
    for (texformat f : {texformat::block4x4, texformat::direct})
        if (std::optional<encodedgroup> g = exactin(images, f)) return {f, *g};
    // Reached only when no format is exact. Alpha 0 or 255 alone does not count as translucent, so
    // cut-out images still go to 4x4.
    const bool translucent = std::any_of(images.begin(), images.end(), [](const core::image& img) {
        return std::any_of(img.texels.begin(), img.texels.end(),
                           [](const core::rgba& c) { return c.a > 0 && c.a < 255; });
    });
    if (!translucent) return {texformat::block4x4, nearestin(images, texformat::block4x4, o)};
    choice a3 = {texformat::a3i5, nearestin(images, texformat::a3i5, o)};
    choice a5 = {texformat::a5i3, nearestin(images, texformat::a5i3, o)};
    // Equal PSNR gives a3i5.
    return psnr(errorof(a5.group, images)) > psnr(errorof(a3.group, images)) ? a5 : a3;
}

bool showsexactly(const texentry& t, std::span<const std::uint16_t> palette, const core::image& img)
{
    // One widening under which the texture matches the image is enough.
    return std::any_of(std::begin(allwidenings), std::end(allwidenings),
                       [&](widening w) { return sameview(showtexture(t, palette, w), img); });
}

void add(textureset& out, std::span<const sourceimage> images, choice c, const std::string& palname)
{
    // Stays -1 for direct colour, which adds no palette; otherwise it is the index the palette is
    // about to get.
    std::ptrdiff_t palette = -1;
    if (c.format != texformat::direct) {
        palette = std::ptrdiff_t(out.palettes.size());
        // Copied, not moved, since the loop below still reads the group's palette.
        out.palettes.push_back({palname, c.group.palette, c.format == texformat::colour4});
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        encodedtexture e{std::move(c.group.textures[i]), palette, false, 0};
        e.tex.name = images[i].name;
        e.exact = showsexactly(e.tex, c.group.palette, images[i].img);
        // An exact texture keeps psnr at 0, so exact must be looked at first.
        if (!e.exact)
            e.psnr = psnr(
                measure(images[i].img, showtexture(e.tex, c.group.palette, widening::replicate)));
        out.textures.push_back(std::move(e));
    }
}

} // namespace

textureset encodetextures(std::span<const sourceimage> images, const encodeoptions& o)
{
    textureset out;
    if (!o.palette.empty()) {
        std::vector<core::image> all;
        for (const sourceimage& s : images)
            all.push_back(s.img);
        // Without images nothing is added, not even the named palette.
        if (!all.empty()) add(out, images, choose(all, o), o.palette);
        return out;
    }
    // Each image chooses its format alone, and its palette, if any, takes the image's name.
    for (std::size_t i = 0; i < images.size(); ++i)
        add(out, images.subspan(i, 1), choose(std::span(&images[i].img, 1), o), images[i].name);
    return out;
}

} // namespace tavrik::ds
