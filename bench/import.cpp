// Encoding a 256 x 256 picture in each texel format (4x4 at both qualities) against decoding
// the texture it gives.
#include <benchmark/benchmark.h>

#include <cmath>

#include "ds/import/encode.h"
#include "ds/import/shown.h"
#include "ratio.h"

using namespace tavrik;

namespace
{

// Times encodetextures and decodetexels on one synthetic picture and prints, for each format and
// quality run, the encoding time divided by the decoding time. Both benchmarks prepare their input
// before the loop, so building the picture stays out of the measured time. main pairs the results
// by benchmark name, so its loop has to cover the same formats and qualities as the registrations
// above it.
constexpr int side = 256;

// Smooth colour fields, hard edges, fine noise and a translucent band, like a painted texture.
core::image picture()
{
    core::image img;
    img.width = img.height = side;
    std::uint32_t x = 12345;
    for (int y = 0; y < side; ++y)
        for (int i = 0; i < side; ++i) {
            const float u = float(i) / side, v = float(y) / side;
            // The fixed seed gives the same picture on each call, and the unsigned product wraps
            // at 32 bits. Bits 16 to 19 become a noise of -8 to 7, shared by the three colour
            // channels of the texel.
            x = x * 1103515245 + 12345;
            const int noise = int(x >> 16 & 15) - 8;
            auto channel = [&](float c) {
                return std::uint8_t(std::fmin(255.f, std::fmax(0.f, c + float(noise))));
            };
            const bool disc = (u - 0.4f) * (u - 0.4f) + (v - 0.5f) * (v - 0.5f) < 0.04f;
            // The first 32 rows fade in from left to right, with alpha 0 at i = 0 and 254 at i =
            // 255; the rows below are opaque.
            img.texels.push_back({channel(disc ? 240 : 120 + 100 * std::sin(5 * u + v)),
                                  channel(disc ? 200 : 110 + 90 * std::cos(4 * v - 2 * u)),
                                  channel(disc ? 40 : 100 + 80 * std::sin(7 * u * v)),
                                  std::uint8_t(y < side / 8 ? 255 * i / side : 255)});
        }
    return img;
}

ds::encodeoptions options(int format, int quality)
{
    ds::encodeoptions o;
    o.format = ds::texformat(format);
    o.q = quality ? ds::quality::best : ds::quality::fast;
    return o;
}

void encodeformat(benchmark::State& state)
{
    const ds::sourceimage s{"t", picture()};
    const ds::encodeoptions o = options(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        ds::textureset set = ds::encodetextures(std::span(&s, 1), o);
        benchmark::DoNotOptimize(set.textures.data());
    }
    state.SetLabel(ds::formatword(*o.format));
}

// Encodes at the fast quality whatever the format, so both 4x4 ratios divide by the same decoding
// time.
void decodeformat(benchmark::State& state)
{
    const ds::sourceimage s{"t", picture()};
    const ds::textureset set =
        ds::encodetextures(std::span(&s, 1), options(int(state.range(0)), 0));
    const ds::encodedtexture& e = set.textures[0];
    std::vector<core::rgba> palette;
    // A negative palette index leaves the palette empty for the decoder.
    if (e.palette >= 0)
        for (std::uint16_t c : set.palettes[std::size_t(e.palette)].colours)
            palette.push_back(ds::widencolour(c, ds::widening::shift));
    for (auto _ : state) {
        core::image img = core::decodetexels(
            {int(e.tex.format), e.tex.color0, side, side, e.tex.texels, e.tex.index, palette});
        benchmark::DoNotOptimize(img.texels.data());
    }
    state.SetLabel(ds::formatword(e.tex.format));
}

} // namespace

BENCHMARK(decodeformat)->DenseRange(1, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(encodeformat)
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({4, 1})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Args({6, 1})
    ->Args({7, 1})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    std::vector<ratio> ratios;
    // Format 5 gives two ratios, encodeformat/5/0 and encodeformat/5/1, both over decodeformat/5;
    // a name that no run reports is printed as not measured.
    for (int f = 1; f <= 7; ++f)
        for (int q : f == 5 ? std::vector<int>{0, 1} : std::vector<int>{1}) {
            const std::string word = ds::formatword(ds::texformat(f));
            ratios.push_back({"encodeformat/" + std::to_string(f) + "/" + std::to_string(q),
                              "decodeformat/" + std::to_string(f),
                              "encoding a 256x256 picture as " + word +
                                  (f == 5 ? (q ? " (best)" : " (fast)") : "") + " / decoding it",
                              0});
        }
    return runratios(argc, argv, ratios);
}
