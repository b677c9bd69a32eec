// The glTF export of every sample and the example, against building their scenes: the export
// builds each scene and makes its .glb document in memory (the JSON text and the buffer that
// tavrik-gltf writes), with the PNGs encoded beforehand; exportanimated the same with the joint
// animations of the animation files beside each sample (matched and played, every frame).
// exporteverything exports every model of the samples and of their archives with every
// animation found beside it, of every kind, against playeverything: the same scenes built, each
// shown at every frame its animations give it (its materials and stream at that frame), and
// the PNG of every texture a pattern shows written; and the same export with the material
// animations alone against the export without animations.
#include <benchmark/benchmark.h>

#include "ratio.h"
#include "samplefiles.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/filebytes.h"
#include "core/writepng.h"
#include "ds/anim/animfiles.h"
#include "ds/anim/readanim.h"
#include "ds/export/gltf.h"
#include "ds/scene/loadscene.h"
#include "programs/shared/loadinput.h"

using namespace tavrik::core;
using namespace tavrik::ds;

namespace
{

struct modelfile {
    std::vector<std::uint8_t> model;
    std::optional<std::vector<std::uint8_t>> companion;
    pngset pngs;                 // its textures, encoded once
    std::vector<animfile> anims; // the animation files beside it, read once
};

void encode(modelfile& f)
{
    std::optional<bytespan> companion;
    if (f.companion) companion = bytespan(*f.companion);
    if (tavrik::core::result<scene> s = loadscenebytes(f.model, companion)) {
        std::vector<std::string> warnings;
        f.pngs = encodetextures(*s, {}, warnings);
    }
}

std::vector<modelfile> findfiles()
{
    std::vector<modelfile> out;
    for (const std::string& p : modelpaths()) {
        modelfile f{*readfile(p), companionof(p), {}, {}};
        const std::filesystem::path joints = std::filesystem::path(p).replace_extension(".nsbca");
        std::vector<tavrik::core::diagnostic> errors;
        if (std::filesystem::exists(joints)) f.anims = readanimfiles({joints.string()}, errors);
        encode(f);
        out.push_back(std::move(f));
    }
    return out;
}

// Every model file of the samples and of their archives, with its texture file and every
// animation file beside it that names one of its models, as tavrik-gltf finds them.
std::vector<modelfile> findeverything()
{
    std::vector<std::string> inputs = samples(".tavrik");
    for (const std::string& archive : samples(".narc"))
        for (int k = 0;; ++k) {
            const std::string member = archive + "/" + std::to_string(k);
            if (!tavrik::programs::openinput(member)) break;
            inputs.push_back(member);
        }
    std::vector<modelfile> out;
    tavrik::programs::modelsearch search;
    search.anims = true;
    for (const std::string& path : inputs) {
        tavrik::core::result<tavrik::files::resolved> r = tavrik::programs::openinput(path);
        if (!r || r->file.what != tavrik::files::kind::model) continue;
        tavrik::core::result<tavrik::programs::modelbytes> b =
            tavrik::programs::gathermodel(*r, search);
        if (!b) continue;
        modelfile f{std::move(b->model), std::move(b->textures), {}, {}};
        for (const auto& [name, bytes] : b->anims)
            if (result<animfile> a = readanimfile(bytes)) f.anims.push_back(std::move(*a));
        encode(f);
        out.push_back(std::move(f));
    }
    return out;
}

const std::vector<modelfile>& files()
{
    static const std::vector<modelfile> set = findfiles();
    return set;
}

const std::vector<modelfile>& everything()
{
    static const std::vector<modelfile> set = findeverything();
    return set;
}

std::optional<scene> build(const modelfile& f)
{
    std::optional<bytespan> companion;
    if (f.companion) companion = bytespan(*f.companion);
    return loadscenebytes(f.model, companion).value();
}

// The animations of `f` bound to each model of `s`, by name as in a batch unless `byfit`.
std::vector<modelanims> boundof(scene& s, const modelfile& f, bool byfit)
{
    std::vector<std::string> warnings;
    return tavrik::ds::bindall(s, f.anims, byfit, warnings, -1, false);
}

void buildall(const std::vector<modelfile>& set)
{
    for (const modelfile& f : set) {
        std::optional<scene> s = build(f);
        benchmark::DoNotOptimize(s);
    }
}

enum class played { none, every, materials };

void exportall(const std::vector<modelfile>& set, played p, bool byfit)
{
    for (const modelfile& f : set) {
        std::optional<scene> s = build(f);
        if (!s) continue;
        std::vector<modelanims> anims;
        if (p != played::none) anims = boundof(*s, f, byfit);
        if (p == played::materials)
            for (modelanims& a : anims) {
                a.joints.clear();
                a.visibilities.clear();
            }
        tavrik::core::result<gltfdocument> d =
            makegltf(*s, f.pngs, {}, gltfform::binary, "x", anims);
        benchmark::DoNotOptimize(d);
    }
}

// Each model shown at every frame of each of its joint animations, and at every frame of its
// other animations together; the PNG of each texture that a pattern shows.
void playall(const std::vector<modelfile>& set)
{
    for (const modelfile& f : set) {
        std::optional<scene> s = build(f);
        if (!s) continue;
        const std::vector<modelanims> anims = boundof(*s, f, false);
        for (std::size_t k = 0; k < s->models.size(); ++k) {
            const modelanims& a = anims[k];
            scenemodel work = s->models[k];
            for (std::size_t j = 0; j < a.joints.size(); ++j)
                for (int frame = 0; frame < std::max(a.joints[j]->framecount, 1); ++frame)
                    showframe(*s, work, a, static_cast<int>(j), frame, glm::mat4(1.0f));
            int frames = 0;
            eachmaterial(a, [&](const auto& list) {
                for (const auto& b : list)
                    frames = std::max(frames, b.anim->framecount);
            });
            for (const visibilityanim* v : a.visibilities)
                frames = std::max(frames, v->framecount);
            for (int frame = 0; frame < frames; ++frame)
                showframe(*s, work, a, -1, frame, glm::mat4(1.0f));
            std::set<int> shown;
            for (const auto& images : a.patternimages)
                for (const std::vector<int>& keys : images)
                    shown.insert(keys.begin(), keys.end());
            for (int t : shown) {
                std::vector<std::uint8_t> png;
                std::string error;
                if (t >= 0) writepngbytes(s->textures[static_cast<std::size_t>(t)].img, png, error);
                benchmark::DoNotOptimize(png);
            }
        }
    }
}

void buildscenes(benchmark::State& state)
{
    for (auto _ : state)
        buildall(files());
}

void exportsamples(benchmark::State& state)
{
    for (auto _ : state)
        exportall(files(), played::none, true);
}

void exportanimated(benchmark::State& state)
{
    for (auto _ : state)
        exportall(files(), played::every, true);
}

void playeverything(benchmark::State& state)
{
    for (auto _ : state)
        playall(everything());
}

void exporteverything(benchmark::State& state)
{
    for (auto _ : state)
        exportall(everything(), played::every, false);
}

void exportstill(benchmark::State& state)
{
    for (auto _ : state)
        exportall(everything(), played::none, false);
}

void exportmaterials(benchmark::State& state)
{
    for (auto _ : state)
        exportall(everything(), played::materials, false);
}

} // namespace

BENCHMARK(buildscenes);
BENCHMARK(exportsamples);
BENCHMARK(exportanimated);
BENCHMARK(playeverything)->Unit(benchmark::kMillisecond);
BENCHMARK(exporteverything)->Unit(benchmark::kMillisecond);
BENCHMARK(exportstill)->Unit(benchmark::kMillisecond);
BENCHMARK(exportmaterials)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runratios(argc, argv,
                     {{"exportsamples", "buildscenes", "glTF export / scene build", 3},
                      {"exporteverything", "playeverything",
                       "glTF export with every animation / scene build and every frame shown", 3},
                      {"exportmaterials", "exportstill",
                       "glTF export with the material animations / with none", 0}});
}
