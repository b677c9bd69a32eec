// The encoders: every format's round trip from textures made here, decoded under either
// widening; the format chosen by default; colour-0 transparency; the quantiser on a gradient;
// the 4x4 encoder against the limit of its single-block search.
#include <gtest/gtest.h>

#include <algorithm>

#include "ds/import/encode.h"
#include "ds/import/encode4x4.h"
#include "ds/import/palettes.h"
#include "ds/import/psnr.h"
#include "ds/import/shown.h"
#include "support/importfixture.h"

using namespace tavrik;
using ds::texformat;
using ds::widening;

namespace
{

// Encodes one image as a set of its own. With no format given, the choice is left to the encoder,
// which is what the choosesformat test relies on.
ds::textureset encodeone(const core::image& img, std::optional<texformat> f, bool dither = false)
{
    ds::encodeoptions o;
    o.format = f;
    o.dither = dither;
    const ds::sourceimage s{"t", img};
    return ds::encodetextures(std::span(&s, 1), o);
}

core::image shown(const ds::textureset& set, std::size_t i = 0, widening w = widening::replicate)
{
    const ds::encodedtexture& e = set.textures[i];
    std::vector<std::uint16_t> palette;
    // A negative palette index marks a texture without a palette, and the decoder then gets an
    // empty one.
    if (e.palette >= 0) palette = set.palettes[std::size_t(e.palette)].colours;
    return ds::showtexture(e.tex, palette, w);
}

// Fills the image by stepping 7 places through the colours, which must not be empty. Each colour
// turns up when their number is no multiple of 7 and there are enough texels.
core::image solid(int width, int height, std::vector<core::rgba> colours)
{
    core::image img;
    img.width = width;
    img.height = height;
    for (int i = 0; i < width * height; ++i)
        img.texels.push_back(colours[std::size_t(i * 7 % int(colours.size()))]);
    return img;
}

// Red and green together hold k in base 32, so k from 0 to 1023 gives distinct colours. For k = 37
// the 5-bit values are red 5, green 1 and blue 259 % 32 = 3.
core::rgba shade(int k, std::uint8_t a = 255) // distinct 15-bit colours, replicated
{
    return {ds::widen5(unsigned(k) % 32, widening::replicate),
            ds::widen5(unsigned(k) / 32 % 32, widening::replicate),
            ds::widen5(unsigned(k) * 7 % 32, widening::replicate), a};
}

} // namespace

// A DS texture decoded either way and encoded again in its format gives back its texels.
TEST(encodetextures, exactroundtrip)
{
    struct roundtrip {
        texformat format;
        bool color0;
    };
    const roundtrip cases[] = {
        {texformat::a3i5, false},     {texformat::colour4, false},  {texformat::colour4, true},
        {texformat::colour16, false}, {texformat::colour16, true},  {texformat::colour256, false},
        {texformat::colour256, true}, {texformat::block4x4, false}, {texformat::a5i3, false},
        {texformat::direct, false},
    };
    for (const roundtrip& c : cases)
        for (widening w : ds::allwidenings) {
            SCOPED_TRACE(std::string(ds::formatword(c.format)) + (c.color0 ? " colour 0" : "") +
                         (w == widening::shift ? " shifted" : " replicated"));
            // Starting from a DS texture rather than a picture means its colours and alphas
            // already fit the format, so an exact result can be demanded.
            const randomtexture r = makerandom(c.format, 32, 16, c.color0, 7);
            const core::image img = ds::showtexture(r.tex, r.palette, w);
            const ds::textureset set = encodeone(img, c.format);
            ASSERT_EQ(set.textures.size(), 1u);
            EXPECT_TRUE(set.textures[0].exact);
            EXPECT_EQ(set.textures[0].tex.format, c.format);
            // Both sides are decoded with the same widening; mixing the two would give the same
            // 5-bit colour different 8-bit values.
            EXPECT_TRUE(ds::sameview(shown(set, 0, w), img));
        }
}

TEST(encodetextures, choosesformat)
{
    struct choice {
        const char* name;
        core::image img;
        texformat chosen;
        bool exact;
    };
    std::vector<core::rgba> sixteen, many, alphas;
    for (int k = 0; k < 16; ++k)
        sixteen.push_back(shade(k));
    // At 32 texels wide each row starts at the same colour, since 32 * 7 is a multiple of 16. The
    // rows are therefore alike, and a 4x4 block holds just four of the sixteen colours.
    core::image scattered = solid(32, 32, sixteen);
    // Shuffling keeps the sixteen colours but spreads them over the blocks, so the same choice is
    // tested without that regular pattern.
    std::shuffle(scattered.texels.begin(), scattered.texels.end(), std::mt19937(4));
    // The largest argument is 199 * 5 = 995, below 1024, so the two hundred colours are distinct.
    for (int k = 0; k < 200; ++k)
        many.push_back(shade(k * 5));
    // Eight colours repeat under 32 different alphas, which is just what 3 bits of index and 5
    // bits of alpha can hold.
    for (int k = 0; k < 32; ++k)
        alphas.push_back(shade(k % 8, ds::widen5(unsigned(k), widening::replicate)));
    core::image translucent = photolike(32, 32, 3);
    // The alphas run from 20 to 219, so no texel is fully opaque or fully clear, and a format
    // without alpha can't show the picture.
    for (std::size_t i = 0; i < translucent.texels.size(); ++i)
        translucent.texels[i].a = std::uint8_t(i % 200 + 20);
    // The first five fit a format without loss and must come back exact. The two photographs have
    // too many colours for that, so they test what is picked when something has to be lost.
    const choice cases[] = {
        {"three colours and transparent",
         solid(16, 16, {shade(1), shade(2), shade(3), {0, 0, 0, 0}}), texformat::colour4, true},
        {"sixteen colours, few in each block", solid(32, 32, sixteen), texformat::colour16, true},
        {"sixteen colours", scattered, texformat::colour16, true},
        {"two hundred colours", solid(32, 32, many), texformat::colour256, true},
        {"eight colours, 32 alphas", solid(32, 32, alphas), texformat::a5i3, true},
        {"a photograph", photolike(32, 32, 1), texformat::block4x4, false},
        {"a translucent photograph", translucent, texformat::a3i5, false},
    };
    for (const choice& c : cases) {
        SCOPED_TRACE(c.name);
        const ds::textureset set = encodeone(c.img, std::nullopt);
        // The formats are compared by their words so that a failure prints names instead of
        // numbers.
        EXPECT_EQ(ds::formatword(set.textures[0].tex.format),
                  std::string(ds::formatword(c.chosen)));
        EXPECT_EQ(set.textures[0].exact, c.exact);
        if (c.exact) {
            EXPECT_TRUE(ds::sameview(shown(set), c.img));
        }
    }
}

// Colour 0 is transparent exactly when the image holds transparent pixels; translucent ones
// below alpha 128 become transparent in a format without alpha.
TEST(encodetextures, colourzero)
{
    core::image img = photolike(16, 16, 2);
    const ds::textureset opaque = encodeone(img, texformat::colour16);
    EXPECT_FALSE(opaque.textures[0].tex.color0);
    // Every third texel changes: texel 0 gets alpha 100, texel 3 gets 0, texel 6 gets 100 again.
    // Both kinds are below 128 and must come back as 0, while the untouched texels come back as
    // 255.
    for (std::size_t i = 0; i < img.texels.size(); i += 3)
        img.texels[i].a = i % 2 ? 0 : 100;
    const ds::textureset cut = encodeone(img, texformat::colour16);
    EXPECT_TRUE(cut.textures[0].tex.color0);
    const core::image back = shown(cut);
    for (std::size_t i = 0; i < img.texels.size(); ++i)
        EXPECT_EQ(back.texels[i].a, img.texels[i].a < 128 ? 0 : 255) << i;
}

// Sixteen colours for a ramp: about as near as sixteen even steps; dithering keeps each column's
// mean colour nearer than the plain mapping does.
TEST(quantise, gradient)
{
    const core::image ramp = gradient(256, 16, {10, 20, 90, 255}, {250, 180, 40, 255});
    const ds::textureset plain = encodeone(ramp, texformat::colour16);
    const ds::textureset dithered = encodeone(ramp, texformat::colour16, true);
    EXPECT_GT(plain.textures[0].psnr, 33.0);
    // The bound is lower than the plain one because dithering makes single texels less accurate in
    // return for better averages.
    EXPECT_GT(dithered.textures[0].psnr, 29.0);
    // Measures colour over bands 8 columns wide and 16 rows high. The difference is taken after a
    // band is summed, so texels too light and too dark cancel, as they do for the eye.
    auto columnerror = [&](const core::image& shownimg) {
        double sum = 0;
        for (int x = 0; x < 256; x += 8) {
            double want = 0, got = 0;
            for (int y = 0; y < 16; ++y)
                for (int dx = 0; dx < 8; ++dx) {
                    const std::size_t i = std::size_t(y * 256 + x + dx);
                    want += ramp.texels[i].r + ramp.texels[i].g + ramp.texels[i].b;
                    got += shownimg.texels[i].r + shownimg.texels[i].g + shownimg.texels[i].b;
                }
            // A band has 128 texels of three channels, so a total that is off by 384 counts as an
            // error of 1.
            sum += std::abs(want - got) / (16 * 8 * 3);
        }
        return sum / 32;
    };
    EXPECT_LT(columnerror(shown(dithered)), columnerror(shown(plain)));
}

// Sharing the palette costs little against every block with colours of its own.
TEST(encode4x4, nearthelimit)
{
    const core::image img = photolike(128, 128, 5);
    // The limit comes from giving each block the best colours found for it alone, with no palette
    // to share, so it is the mark to measure the real encoder against.
    const double limit = ds::psnr(ds::measure(img, ds::limit4x4(img, ds::quality::best)));
    double figures[2] = {};
    for (ds::quality q : {ds::quality::fast, ds::quality::best}) {
        const ds::encodedgroup g = ds::encode4x4(std::span(&img, 1), q);
        // The palette is counted in pairs of colours, and 128x128 texels make 32 * 32 blocks of
        // 4x4.
        EXPECT_LE(g.palette.size() / 2, ds::pairbudget(32 * 32));
        // The quality itself is the index, so the two enumerators must have the values 0 and 1.
        figures[int(q)] = ds::psnr(
            ds::measure(img, ds::showtexture(g.textures[0], g.palette, widening::replicate)));
    }
    EXPECT_GT(figures[int(ds::quality::best)], limit - 1.5);
    EXPECT_GT(figures[int(ds::quality::fast)], limit - 2);
    EXPECT_GE(figures[int(ds::quality::best)], figures[int(ds::quality::fast)]);
    // with room for every block's own colours, the palette holds the limit itself
    const ds::encodedgroup roomy = ds::encode4x4(std::span(&img, 1), ds::quality::best, 1 << 14);
    // The 1024 blocks use at most four colours each, 4096 together, which is below 1 << 14 =
    // 16384. No block has to give up its colours, so the figures must agree to within rounding.
    EXPECT_DOUBLE_EQ(ds::psnr(ds::measure(img, ds::showtexture(roomy.textures[0], roomy.palette,
                                                               widening::replicate))),
                     limit);
}

// Textures that share a palette index one palette that holds them all.
TEST(encodetextures, sharedpalette)
{
    const ds::sourceimage images[] = {{"a", solid(16, 16, {shade(1), shade(2)})},
                                      {"b", solid(16, 16, {shade(3), shade(4), shade(5)})}};
    ds::encodeoptions o;
    o.palette = "pl";
    const ds::textureset set = ds::encodetextures(images, o);
    ASSERT_EQ(set.palettes.size(), 1u);
    EXPECT_EQ(set.palettes[0].name, "pl");
    // Either image alone would fit four colours. The shared palette needs 2 + 3 = 5, so the first
    // texture takes the 16-colour format although it shows just two.
    EXPECT_EQ(set.textures[0].tex.format, texformat::colour16);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(set.textures[i].palette, 0);
        // Each image is decoded through the one palette, so indices still counted from the start
        // of a texture's own colours would show the wrong ones.
        EXPECT_TRUE(ds::sameview(shown(set, i), images[i].img));
    }
}
