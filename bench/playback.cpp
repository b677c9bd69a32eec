// One animation frame of the largest sample with a joint animation (its pose evaluated, the
// stream run again so that skins blend afresh, the vertex buffer refilled) against drawing that
// frame in tavrik-view's 512 x 512 view, headless, in the same run; the same frame with a
// visibility animation of every node playing too, and that animation's evaluation alone.
// Prints their ratios.
#include <benchmark/benchmark.h>

#include "ratio.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "ds/anim/animfiles.h"
#include "ds/scene/loadscene.h"
#include "gl/ds/play.h"
#include "gl/egl/offscreen.h"

using namespace tavrik::ds;
using namespace tavrik::gl;

namespace fs = std::filesystem;

namespace
{

constexpr int side = 512;      // tavrik-view's window
constexpr int drawnframe = 90; // the frame drawn again and again

struct bench {
    offscreenptr context;
    std::unique_ptr<dscontext> gl;
    std::vector<animfile> files;
    dsview view;
    visibilityanim blinking; // every node, a third of them hidden at each frame
};
bench* shared = nullptr;

// The sample NAME.tavrik beside a NAME.nsbca whose first model draws the most vertices.
std::string largestsample()
{
    std::string best;
    int most = -1;
    std::error_code ec;
    if (!fs::is_directory(TAVRIK_SAMPLES, ec)) return best;
    for (const auto& e : fs::directory_iterator(TAVRIK_SAMPLES)) {
        if (e.path().extension() != ".tavrik" ||
            !fs::exists(fs::path(e.path()).replace_extension(".nsbca")))
            continue;
        tavrik::core::result<scene> s = loadscenefile(e.path().string());
        if (s && !s->models.empty() && s->models[0].counted.vertices > most) {
            most = s->models[0].counted.vertices;
            best = e.path().string();
        }
    }
    return best;
}

// The same frame each time: the mesh is built once, drawview only draws.
void drawframe(benchmark::State& state)
{
    dsview& v = shared->view;
    v.frame = drawnframe;
    for (auto _ : state) {
        drawview(*shared->gl, v, side, side);
        glFinish();
    }
}

// What a new frame costs before it is drawn, one frame after the other; with `blinking`, with
// the visibility animation playing too.
void animateframe(benchmark::State& state, bool blinking)
{
    dsview& v = shared->view;
    scenemodel& m = v.s.models[0];
    modelanims a = *playing(v);
    if (blinking) a.visibilities.push_back(&shared->blinking);
    const glm::mat4 view = viewmatrix(v.camera);
    const int count = std::max(1, framecycle(v));
    int frame = 0;
    for (auto _ : state) {
        frame = (frame + 1) % count;
        showframe(v.s, m, a, v.joint, frame, view);
        updatemesh(v.mesh, m);
        glFinish();
    }
    v.meshview.reset(); // the mesh no longer shows the view's frame
}

// The visibility animation's values at each frame, which the stream then follows.
void evaluatevisibility(benchmark::State& state)
{
    const scenemodel& m = shared->view.s.models[0];
    modelanims a;
    a.visibilities.push_back(&shared->blinking);
    int frame = 0;
    for (auto _ : state) {
        frame = (frame + 1) % shared->blinking.framecount;
        benchmark::DoNotOptimize(visibilityat(m, a, frame).data());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string model = largestsample();
    if (model.empty()) {
        std::fprintf(stderr, "bench_playback: no sample with a joint animation at %s\n",
                     TAVRIK_SAMPLES);
        return 1;
    }
    bench b;
    std::string error;
    tavrik::core::result<scene> s = loadscenefile(model);
    b.context = makeoffscreen(side, side, error, true);
    if (b.context) b.gl = makedscontext(error);
    if (!s || !b.gl) {
        std::fprintf(stderr, "bench_playback: %s\n", error.c_str());
        return 1;
    }
    std::vector<tavrik::core::diagnostic> errors;
    std::vector<std::string> warnings;
    b.files = readanimfiles({fs::path(model).replace_extension(".nsbca").string()}, errors);
    std::vector<modelanims> anims = bindall(*s, b.files, true, warnings);
    const int vertices = s->models[0].counted.vertices;
    startview(b.view, std::move(*s), 0, std::move(anims));
    if (!playing(b.view) || b.view.joint < 0) {
        std::fprintf(stderr, "bench_playback: no joint animation plays on %s\n", model.c_str());
        return 1;
    }
    const int nodes = static_cast<int>(b.view.s.models[0].nodes.size());
    b.blinking = {"blinking", 0, framecycle(b.view), nodes, {}};
    b.blinking.bits.resize((std::size_t(b.blinking.framecount) * std::size_t(nodes) + 31) / 32);
    for (int f = 0; f < b.blinking.framecount; ++f)
        for (int n = 0; n < nodes; ++n)
            if ((f + n) % 3 != 0) {
                const std::size_t bit = std::size_t(f) * std::size_t(nodes) + std::size_t(n);
                b.blinking.bits[bit / 32] |= 1u << (bit % 32);
            }
    shared = &b;
    benchmark::AddCustomContext("model", fs::path(model).filename().string() + ", " +
                                             std::to_string(vertices) + " vertices, " +
                                             std::to_string(nodes) + " nodes, " +
                                             std::to_string(framecycle(b.view)) + " frames");
    benchmark::RegisterBenchmark("draw", drawframe);
    benchmark::RegisterBenchmark("animate", animateframe, false);
    benchmark::RegisterBenchmark("animate with visibility", animateframe, true);
    benchmark::RegisterBenchmark("visibility", evaluatevisibility);
    // visibility animations: their evaluation costs nothing measurable
    const int status = runratios(
        argc, argv,
        {{"animate", "draw", "animation frame / drawing it", 1.5},
         {"animate with visibility", "animate",
          "animation frame with a visibility animation / without one"},
         {"visibility", "draw", "visibility animation evaluated / drawing the frame", 0.01}});
    shared = nullptr;
    return status;
}
