// Importing every sample model and the example from their .glb files against exporting them:
// the export builds each scene from the model file's bytes, encodes its textures as PNG and makes
// the .glb file in memory, as tavrik-gltf does; the import reads that .glb and makes the model
// file (its textures encoded in their formats again, the header's counts and box from its own
// scene) in memory, as tavrik-import does.
#include <benchmark/benchmark.h>

#include "ratio.h"
#include "samplefiles.h"

#include <filesystem>
#include <string>
#include <vector>

#include "core/filebytes.h"
#include "ds/export/gltf.h"
#include "ds/import/importgltf.h"
#include "ds/scene/loadscene.h"

using namespace tavrik::core;
using namespace tavrik::ds;

namespace
{

struct modelfile {
    std::vector<std::uint8_t> model;
    std::optional<std::vector<std::uint8_t>> companion;
    std::vector<std::uint8_t> glb; // its export
};

std::optional<std::vector<std::uint8_t>> exportfile(const modelfile& f)
{
    std::optional<bytespan> companion;
    if (f.companion) companion = bytespan(*f.companion);
    result<scene> s = loadscenebytes(f.model, companion);
    if (!s) return std::nullopt;
    std::vector<std::string> warnings;
    const pngset pngs = encodetextures(*s, {}, warnings);
    result<gltfdocument> d = makegltf(*s, pngs, {}, gltfform::binary, "x");
    if (!d) return std::nullopt;
    return glbbytes(*d);
}

std::vector<modelfile> findfiles()
{
    std::vector<modelfile> out;
    for (const std::string& p : modelpaths()) {
        modelfile f{*readfile(p), companionof(p), {}};
        if (std::optional<std::vector<std::uint8_t>> glb = exportfile(f)) {
            f.glb = std::move(*glb);
            out.push_back(std::move(f));
        }
    }
    return out;
}

const std::vector<modelfile>& files()
{
    static const std::vector<modelfile> set = findfiles();
    return set;
}

void exportsamples(benchmark::State& state)
{
    for (auto _ : state)
        for (const modelfile& f : files()) {
            std::optional<std::vector<std::uint8_t>> glb = exportfile(f);
            benchmark::DoNotOptimize(glb);
        }
}

void importsamples(benchmark::State& state)
{
    for (auto _ : state)
        for (const modelfile& f : files()) {
            tavrik::core::result<importedfile> back = importgltf(f.glb, true, "", importoptions{});
            benchmark::DoNotOptimize(back);
        }
}

} // namespace

BENCHMARK(exportsamples);
BENCHMARK(importsamples);

int main(int argc, char** argv)
{
    return runratios(argc, argv,
                     {{"importsamples", "exportsamples", "model import / glTF export", 5}});
}
