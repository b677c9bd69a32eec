// Decoding a 1024 x 1024 texture of each format (and one mirrored by repeat 15), with the
// classic reading's widening and with the DS's, against a baseline that only writes as many
// RGBA texels as the decoder's image holds.
#include "core/decode.h"

#include <benchmark/benchmark.h>

#include "ratio.h"

#include <algorithm>
#include <string>

using namespace tavrik::core;

namespace
{

constexpr int side = 1024;

// Takes formats 1 to 7, which index the bits per texel directly.
matinfo material(int format, int repeat)
{
    static const int bits[] = {0, 8, 2, 4, 8, 2, 8, 16};
    matinfo m;
    m.format = std::uint16_t(format);
    m.width = m.height = side;
    m.repeat = std::uint16_t(repeat);
    m.color0 = 1;
    // Format 2 has 2 bits a texel: 1048576 / 8 * 2 = 262144 bytes. Dividing by 8 first is exact
    // here and keeps the product small.
    m.texsize = std::uint32_t(side * side / 8 * bits[format]);
    m.texdata.resize(m.texsize);
    // A fixed seed gives each run the same bytes. Bits 16 to 23 are taken because the low bits of
    // such a generator repeat after few steps.
    std::uint32_t x = 12345;
    for (auto& b : m.texdata)
        b = std::uint8_t((x = x * 1103515245 + 12345) >> 16);
    if (format == 5) {
        m.spdata.resize(m.texsize / 2);
        // palette addresses within the palette, every mode
        for (std::size_t k = 0; k + 1 < m.spdata.size(); k += 2) {
            // The low 14 bits hold an address from 0 to 119, the top two the mode. Entry 5 gets
            // address 5 and mode 1, so 0x4005, stored low byte first.
            unsigned w = unsigned(k / 2 % 120) | unsigned(k / 2 % 4) << 14;
            m.spdata[k] = std::uint8_t(w);
            m.spdata[k + 1] = std::uint8_t(w >> 8);
        }
    }
    if (format != 7)
        for (int k = 0; k < 256; ++k)
            m.paldata.push_back({std::uint8_t(k), std::uint8_t(255 - k), 64, 255});
    return m;
}

// Arguments: the format, the repeat value, and 1 for the DS's widening (without mirroring, as
// the DS view decodes).
void decodeformat(benchmark::State& state)
{
    const matinfo m = material(int(state.range(0)), int(state.range(1)));
    const bool ds = state.range(2) != 0;
    for (auto _ : state) {
        image img = ds ? decodetexels({m.format, m.color0 != 0, m.width, m.height, m.texdata,
                                       m.spdata, m.paldata, widening::replicate})
                       : decodematerial(m);
        benchmark::DoNotOptimize(img.texels.data());
    }
    state.SetLabel(std::string(formatname(m.format)) + (ds ? ", the DS's widening" : ""));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * side * side * 4 *
                            (state.range(1) == 15 ? 4 : 1));
}

// The same allocation and number of RGBA bytes written, with no decoding.
void baseline(benchmark::State& state)
{
    const std::size_t count = std::size_t(side) * side * std::size_t(state.range(0));
    for (auto _ : state) {
        std::vector<rgba> texels(count, badtexel);
        benchmark::DoNotOptimize(texels.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * count * 4));
}

} // namespace

BENCHMARK(baseline)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(decodeformat)
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7}, {0}, {0, 1}})
    ->Args({3, 15, 0})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    std::vector<ratio> ratios;
    for (int ds = 0; ds <= 1; ++ds)
        for (int format = 1; format <= 7; ++format)
            ratios.push_back({"decodeformat/" + std::to_string(format) + "/0/" + std::to_string(ds),
                              "baseline/1",
                              std::string("decoding ") + formatname(format) +
                                  (ds ? " with the DS's widening" : "") + " / writing its texels",
                              3});
    ratios.push_back({"decodeformat/3/15/0", "baseline/4",
                      "decoding 16-Color mirrored by repeat 15 / writing its texels", 3});
    return runratios(argc, argv, ratios);
}
