// tavrik-render's work on every sample file (the example when the samples are absent):
// reading, drawing and writing the PNGs, against reading and decoding the same files without
// drawing, with the time of each stage of the drawing run as counters.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "ratio.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "classic/state.h"
#include "core/decode.h"
#include "core/trace.h"
#include "core/writepng.h"
#include "gl/classic/display.h"
#include "gl/classic/letters.h"
#include "gl/egl/offscreen.h"
#include "programs/render/renderfile.h"

using namespace tavrik::core;
using namespace tavrik::classic;
using namespace tavrik::gl;
using namespace tavrik::programs;

namespace
{

std::vector<std::string> modelfiles()
{
    std::vector<std::string> files;
    std::error_code ec;
    if (std::filesystem::is_directory(TAVRIK_SAMPLES, ec))
        for (const auto& e : std::filesystem::directory_iterator(TAVRIK_SAMPLES))
            if (e.path().extension() == ".tavrik") files.push_back(e.path().string());
    if (files.empty()) files.push_back(TAVRIK_SOURCE "/examples/example.tavrik");
    return files;
}

const std::string pngpath = std::filesystem::temp_directory_path() / "bench-render.png";

// The baseline: every file read and bound, every textured material decoded and mirrored.
void readdecode(benchmark::State& state)
{
    const std::vector<std::string> files = modelfiles();
    renderopts opts;
    for (auto _ : state)
        for (const std::string& f : files) {
            std::string error;
            std::optional<tables> t = loadforrender(f, opts, nullptr, error);
            if (!t) continue;
            for (const modelinfo& m : t->models)
                for (const matinfo& mat : m.mats)
                    if (mat.format != 0)
                        benchmark::DoNotOptimize(decodematerial(mat).texels.data());
        }
    state.SetLabel(std::to_string(files.size()) + " files");
}

// The whole of a tavrik-render batch over the files, each stage timed on its own.
void render(benchmark::State& state)
{
    const std::vector<std::string> files = modelfiles();
    renderopts opts;
    using clock = std::chrono::steady_clock;
    double stage[7] = {};
    auto lap = [](clock::time_point& t0, double& into) {
        clock::time_point t1 = clock::now();
        into += std::chrono::duration<double, std::milli>(t1 - t0).count();
        t0 = t1;
    };
    for (auto _ : state) {
        std::string error;
        clock::time_point t0 = clock::now();
        offscreenptr context = makeoffscreen(opts.width, opts.height, error);
        if (!context) {
            state.SkipWithError(error.c_str());
            return;
        }
        glFinish();
        lap(t0, stage[0]);
        for (const std::string& f : files) {
            std::optional<tables> t = loadforrender(f, opts, nullptr, error);
            lap(t0, stage[1]);
            if (!t) continue;
            viewerstate v = prepareframe(*t, opts, nullptr);
            glFinish();
            lap(t0, stage[2]);
            drawframe(v, bitmapletter);
            glFinish();
            lap(t0, stage[3]);
            image pic = readpicture(opts);
            lap(t0, stage[4]);
            if (!writepng(pngpath, pic, error)) state.SkipWithError(error.c_str());
            lap(t0, stage[5]);
            resetgl(*t);
            glFinish();
            lap(t0, stage[6]);
        }
    }
    const char* names[] = {"context_ms",  "load_ms", "textures_ms", "draw_ms",
                           "readback_ms", "png_ms",  "reset_ms"};
    for (int i = 0; i < 7; ++i)
        state.counters[names[i]] = stage[i] / static_cast<double>(state.iterations());
    state.SetLabel(std::to_string(files.size()) + " files, ms per batch");
}

// Drawing alone, the first frame excepted: what a frame costs once llvmpipe has compiled
// its shaders (the first frame of a batch pays for that).
void redraw(benchmark::State& state)
{
    renderopts opts;
    std::string error;
    offscreenptr context = makeoffscreen(opts.width, opts.height, error);
    if (!context) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::string> files = modelfiles();
    for (auto _ : state)
        for (const std::string& f : files) {
            state.PauseTiming();
            std::optional<tables> t = loadforrender(f, opts, nullptr, error);
            viewerstate v;
            if (t) v = prepareframe(*t, opts, nullptr);
            glFinish();
            state.ResumeTiming();
            if (!t) continue;
            drawframe(v, bitmapletter);
            glFinish();
            state.PauseTiming();
            resetgl(*t);
            state.ResumeTiming();
        }
}

} // namespace

BENCHMARK(readdecode)->Unit(benchmark::kMillisecond);
BENCHMARK(render)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(redraw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runratios(argc, argv,
                     {{"render/min_time:2.000", "readdecode",
                       "tavrik-render batch / reading and decoding the same files"}});
}
