// The glTF export of every sample and the example, against building their scenes: the export
// builds each scene and makes its .glb document in memory (the JSON text and the buffer that
// tavrik-gltf writes), with the PNGs encoded beforehand; exportanimated the same with the joint
// animations of the animation files beside each sample (matched and played, every frame).
#include <benchmark/benchmark.h>

#include "ratio.h"

#include <filesystem>
#include <string>
#include <vector>

#include "core/filebytes.h"
#include "ds/anim/animfiles.h"
#include "ds/export/gltf.h"
#include "ds/scene/loadscene.h"

using namespace tavrik::core;
using namespace tavrik::ds;

namespace
{

struct modelfile {
    std::vector<std::uint8_t> model;
    std::optional<std::vector<std::uint8_t>> companion;
    pngset pngs;                 // its textures, encoded once
    std::vector<animfile> anims; // the joint animation files beside it, read once
};

std::vector<modelfile> findfiles()
{
    std::vector<std::string> paths{std::string(TAVRIK_SOURCE) + "/examples/example.tavrik"};
    std::error_code ec;
    if (std::filesystem::is_directory(TAVRIK_SAMPLES, ec))
        for (const auto& entry : std::filesystem::directory_iterator(TAVRIK_SAMPLES))
            if (entry.path().extension() == ".tavrik") paths.push_back(entry.path().string());
    std::vector<modelfile> out;
    for (const std::string& p : paths) {
        modelfile f{*readfile(p), std::nullopt, {}, {}};
        const std::filesystem::path companion =
            std::filesystem::path(p).replace_extension(".nsbtx");
        if (std::filesystem::exists(companion)) f.companion = readfile(companion.string());
        const std::filesystem::path joints = std::filesystem::path(p).replace_extension(".nsbca");
        std::vector<tavrik::core::diagnostic> errors;
        if (std::filesystem::exists(joints)) f.anims = readanimfiles({joints.string()}, errors);
        std::string error;
        if (std::optional<scene> s = loadscenebytes(f.model, f.companion, error)) {
            std::vector<std::string> warnings;
            f.pngs = encodetextures(*s, {}, warnings);
        }
        out.push_back(std::move(f));
    }
    return out;
}

const std::vector<modelfile>& files()
{
    static const std::vector<modelfile> set = findfiles();
    return set;
}

std::optional<scene> build(const modelfile& f)
{
    std::string error;
    std::optional<bytespan> companion;
    if (f.companion) companion = bytespan(*f.companion);
    return loadscenebytes(f.model, companion, error);
}

void buildall()
{
    for (const modelfile& f : files()) {
        std::optional<scene> s = build(f);
        benchmark::DoNotOptimize(s);
    }
}

void exportall(bool animated)
{
    for (const modelfile& f : files()) {
        std::optional<scene> s = build(f);
        if (!s) continue;
        std::vector<modelanims> anims;
        std::vector<std::string> warnings;
        if (animated)
            for (const scenemodel& m : s->models)
                anims.push_back(bindanims(*s, m, f.anims, true, warnings));
        std::string error;
        std::optional<gltfdocument> d =
            makegltf(*s, f.pngs, {}, gltfform::binary, "x", error, anims);
        benchmark::DoNotOptimize(d);
    }
}

void buildscenes(benchmark::State& state)
{
    for (auto _ : state)
        buildall();
}

void exportsamples(benchmark::State& state)
{
    for (auto _ : state)
        exportall(false);
}

void exportanimated(benchmark::State& state)
{
    for (auto _ : state)
        exportall(true);
}

} // namespace

BENCHMARK(buildscenes);
BENCHMARK(exportsamples);
BENCHMARK(exportanimated);

int main(int argc, char** argv)
{
    return runratios(argc, argv,
                     {{"exportsamples", "buildscenes", "glTF export / scene build", 3}});
}
