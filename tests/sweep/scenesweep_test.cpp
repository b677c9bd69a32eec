// Damaged files through the DS view's load and build: every cut of the example and the samples
// and seeded mutations, each scene checked as the drawing and the export rely on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>

#include "ds/scene/loadscene.h"
#include "ds/scene/stream.h"
#include "support/scenecheck.h"
#include "sweep/damage.h"

using namespace tavrik::ds;
using namespace tavrik::core;

namespace fs = std::filesystem;

namespace
{

// Feeds damaged copies of a model file, and of its companion if it has one, to the scene loader
// from memory. sweepfile makes the copies and times each one through judgescene, which returns the
// first fault found as text, or an empty string. A file the loader refuses with a message counts
// as sound; what fails is a silent refusal, a scene that breaks the checks, or a load past the
// time bound.
constexpr unsigned boundseconds = 10;

// Builds the scene of `model`, then each model again in a turned view; empty when sound.
std::string judgescene(const filebytes& model, const std::optional<filebytes>& companion)
{
    std::optional<bytespan> c;
    if (companion) c = bytespan(*companion);
    tavrik::core::result<scene> s = loadscenebytes(model, c);
    std::string fault;
    if (!s && s.error().text.empty()) fault = "no scene and no message";
    if (s) {
        const glm::mat4 view = glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(1, 0.5f, 0));
        for (scenemodel& m : s->models) {
            if (fault.empty()) fault = checkscenemodel(*s, m);
            // Runs even when a fault is already known, so the stream code meets every model; the
            // fault guards keep the first description from being overwritten.
            runstream(m, restpose(m), view, s->textures);
            if (fault.empty()) fault = checkscenemodel(*s, m);
            if (fault.empty() && m.damaged && m.damaged->what.empty())
                fault = "damage without a description";
        }
    }
    return fault;
}

void sweepfile(const std::string& name, const filebytes& model,
               const std::optional<filebytes>& companion, std::size_t mutations)
{
    int faults = 0;
    auto judge = [&](const filebytes& m, const std::optional<filebytes>& c,
                     const std::string& label) {
        startbound(boundseconds, "the scene of " + name + " " + label);
        std::string fault = judgescene(m, c);
        stopbound();
        // Every fault is counted but only the first ten are reported, which is enough to fail the
        // test without flooding its output.
        if (!fault.empty() && ++faults <= 10)
            ADD_FAILURE() << name << " " << label << ": " << fault;
    };
    // every length through the header and the first dictionaries, then about 1,500 more
    const std::size_t step = std::max<std::size_t>(1, model.size() / 1500);
    // Each length is tried as a bare prefix and through cutfile. For 6,000 bytes the step is 4:
    // lengths 0 to 512 one by one, then 516, 520 and on to 6,000.
    for (bool sizeword : {false, true})
        for (std::size_t len = 0; len <= model.size(); len += len < 512 ? 1 : step)
            judge(sizeword ? cutfile(model, len) : filebytes(model.begin(), model.begin() + len),
                  companion, (sizeword ? "cut to " : "first ") + std::to_string(len));
    std::vector<filebytes> copies = mutatefile(model, mutations, 7);
    for (std::size_t k = 0; k < copies.size(); ++k)
        judge(copies[k], companion, "mutation " + std::to_string(k));
    if (!companion) return;
    // The added 1 keeps the step above zero for companions under 500 bytes; one of 2,000 bytes is
    // cut every 5.
    for (std::size_t len = 0; len <= companion->size(); len += 1 + companion->size() / 500)
        judge(model, cutfile(*companion, len), "companion cut to " + std::to_string(len));
}

} // namespace

TEST(scenesweep, example)
{
    sweepfile("example", readbytesof(std::string(TAVRIK_SOURCE) + "/examples/example.tavrik"),
              std::nullopt, 1500);
}

TEST(scenesweep, samples)
{
    if (!fs::is_directory(TAVRIK_SAMPLES)) GTEST_SKIP() << "no samples at " << TAVRIK_SAMPLES;
    for (const auto& e : fs::directory_iterator(TAVRIK_SAMPLES)) {
        if (e.path().extension() != ".tavrik") continue;
        std::optional<filebytes> companion;
        // Replaces the extension on a copy of the path: a.tavrik looks for a.nsbtx beside it, and
        // without one the model is swept alone.
        fs::path c = fs::path(e.path()).replace_extension(".nsbtx");
        if (fs::exists(c)) companion = readbytesof(c.string());
        sweepfile(e.path().stem().string(), readbytesof(e.path().string()), companion, 300);
    }
}
