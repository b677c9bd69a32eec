// Building the DS view's scene of every sample (the example when the samples are absent), against
// loading the same files as tavrik does (reading, the companion file, binding) and decoding their
// textures, in the same run.
#include <benchmark/benchmark.h>

#include "ratio.h"

#include <filesystem>
#include <string>
#include <vector>

#include "classic/loadmodel.h"
#include "core/decode.h"
#include "core/trace.h"
#include "ds/scene/loadscene.h"

using namespace tavrik::core;
using namespace tavrik::classic;
using namespace tavrik::ds;

namespace
{

const std::vector<std::string>& samples()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        std::error_code ec;
        if (std::filesystem::is_directory(TAVRIK_SAMPLES, ec))
            for (const auto& entry : std::filesystem::directory_iterator(TAVRIK_SAMPLES))
                if (entry.path().extension() == ".tavrik") out.push_back(entry.path().string());
        if (out.empty()) out.push_back(TAVRIK_SOURCE "/examples/example.tavrik");
        return out;
    }();
    return names;
}

void loadsamples(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& name : samples()) {
            tables t;
            bool ok = !loadmodelfile(name.c_str(), t, {});
            benchmark::DoNotOptimize(ok);
            for (const modelinfo& m : t.models)
                for (const matinfo& mat : m.mats)
                    if (mat.format != 0) {
                        image img = decodematerial(mat);
                        benchmark::DoNotOptimize(img);
                    }
        }
}

void buildscenes(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& name : samples()) {
            tavrik::core::result<scene> s = loadscenefile(name);
            benchmark::DoNotOptimize(s);
        }
}

} // namespace

BENCHMARK(loadsamples);
BENCHMARK(buildscenes);

int main(int argc, char** argv)
{
    return runratios(argc, argv, {{"buildscenes", "loadsamples", "scene build / load", 2}});
}
