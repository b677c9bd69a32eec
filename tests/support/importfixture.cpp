// The import tests' fixtures: random textures, a drawn photograph, a ramp.
#include "support/importfixture.h"

#include <cmath>

#include "ds/import/texformat.h"

using namespace tavrik;
using ds::texformat;

// Makes test input from a seed or from two colours: textures of random bytes with a fitting
// palette, and images computed pixel by pixel, top row first. makerandom repeats exactly for the
// same seed. photolike draws its noise through a standard distribution, whose results may differ
// between standard libraries, so exact pixel values should not be written into a test.
randomtexture makerandom(texformat f, int width, int height, bool color0, std::uint32_t seed)
{
    std::mt19937 random(seed);
    randomtexture r;
    r.tex.format = f;
    r.tex.color0 = color0;
    r.tex.width = width;
    r.tex.height = height;
    // Direct texels are colours themselves and need no palette.
    const std::size_t colours = f == texformat::block4x4 ? 64
                                : f == texformat::direct ? 0
                                                         : ds::indexcolours(f);
    for (std::size_t k = 0; k < colours; ++k)
        r.palette.push_back(std::uint16_t(random() & 0x7FFF));
    r.tex.texels.resize(ds::texelbytes(f, width, height));
    for (std::uint8_t& b : r.tex.texels)
        b = std::uint8_t(random());
    if (f == texformat::block4x4)
        for (std::size_t k = 0; k < std::size_t(width * height / 16); ++k) {
            const unsigned mode = random() % 4;
            // modes 0 and 2 read two pairs
            const unsigned address = random() % (colours / 2 - (mode % 2 == 0 ? 1 : 0));
            // The mode takes the top two bits: mode 2 at address 5 is 0x8005, stored as 05 80.
            const unsigned word = address | mode << 14;
            r.tex.index.push_back(std::uint8_t(word));
            r.tex.index.push_back(std::uint8_t(word >> 8));
        }
    return r;
}

core::image photolike(int width, int height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-6, 6);
    core::image img;
    img.width = width;
    img.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = float(x) / float(width), v = float(y) / float(height);
            float r = 120 + 90 * std::sin(6 * u + 2 * v), g = 110 + 80 * std::cos(4 * v - 3 * u);
            float b = 100 + 70 * std::sin(9 * u * v + 1);
            // a bright disc and a dark bar with hard edges
            if ((u - 0.3f) * (u - 0.3f) + (v - 0.6f) * (v - 0.6f) < 0.03f) r = 250, g = 220, b = 60;
            if (std::abs(u - 0.7f) < 0.05f) r *= 0.3f, g *= 0.3f, b *= 0.5f;
            auto clamp = [&](float c) {
                // Limited before the conversion, since a float outside 0 to 255 has no defined
                // value as a byte; 250 with noise of 5.5 becomes 255.
                return std::uint8_t(std::fmin(255.f, std::fmax(0.f, c + noise(random))));
            };
            img.texels.push_back({clamp(r), clamp(g), clamp(b), 255});
        }
    return img;
}

core::image gradient(int width, int height, core::rgba from, core::rgba to)
{
    core::image img;
    img.width = width;
    img.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Dividing by width - 1 makes the last column exactly `to`; the width must be at least
            // 2.
            const float f = float(x) / float(width - 1);
            auto mix = [&](std::uint8_t a, std::uint8_t b) {
                // The difference is taken as int, so a falling ramp works too: 200 to 100 at f =
                // 0.25 gives 175.
                return std::uint8_t(std::lround(a + (b - a) * f));
            };
            img.texels.push_back(
                {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)});
        }
    return img;
}
