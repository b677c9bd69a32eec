// Damaged animation files through reading, matching and playing: every cut and seeded mutations
// of the samples' animation files (the archive's visibility ones too), each frame's scene
// checked as the drawing relies on it; and a few of them through the built tavrik-render --ds
// --anim.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ds/anim/readanim.h"
#include "ds/scene/animate.h"
#include "ds/scene/loadscene.h"
#include "support/capture.h"
#include "support/scenecheck.h"
#include "sweep/damage.h"
#include "sweep/runprogram.h"
#include "sweep/verdict.h"

using namespace tavrik::ds;

namespace fs = std::filesystem;

namespace
{

constexpr unsigned boundseconds = 10;
constexpr double renderseconds = 30; // a run loads, plays and draws three frames

// Reads `bytes` as an animation file and plays what applies to the model at a few frames;
// empty when every step is sound.
std::string judgeanim(scene s, const filebytes& bytes)
{
    std::string fault;
    tavrik::core::result<animfile> f = readanimfile(bytes);
    if (!f && f.error().text.empty()) fault = "no animations and no message";
    if (f) {
        const std::vector<animfile> files{*f};
        std::vector<std::string> warnings;
        scenemodel& m = s.models.at(0);
        modelanims a = bindanims(s, m, files, true, warnings);
        for (int joint = -1; joint < static_cast<int>(a.joints.size()); ++joint)
            for (int frame : {0, 1, 119, 65535}) {
                showframe(s, m, a, joint, frame, glm::mat4(1.0f));
                if (fault.empty()) fault = checkscenemodel(s, m);
                for (const scenematerial& mat : m.materials)
                    if (fault.empty() && (mat.alpha < 0 || mat.alpha > 31))
                        fault = "alpha out of range";
            }
    }
    return fault;
}

} // namespace

TEST(animsweep, samples)
{
    if (!fs::is_directory(TAVRIK_SAMPLES)) GTEST_SKIP() << "no samples at " << TAVRIK_SAMPLES;
    int files = 0;
    for (const animsample& a : animsamples()) {
        tavrik::core::result<scene> s = a.modelpath.empty() ? loadscenebytes(a.model, std::nullopt)
                                                            : loadscenefile(a.modelpath);
        ASSERT_TRUE(s) << s.error().text;
        int faults = 0;
        auto judge = [&](const filebytes& copy, const std::string& label) {
            startbound(boundseconds, "playing " + a.name + " " + label);
            std::string fault = judgeanim(*s, copy);
            stopbound();
            if (!fault.empty() && ++faults <= 10)
                ADD_FAILURE() << a.name << " " << label << ": " << fault;
        };
        const std::size_t step = std::max<std::size_t>(1, a.anim.size() / 250);
        for (std::size_t len = 0; len <= a.anim.size(); len += len < 256 ? 1 : step)
            judge(cutfile(a.anim, len), "cut to " + std::to_string(len));
        std::vector<filebytes> copies = mutatefile(a.anim, 120, 11);
        for (std::size_t k = 0; k < copies.size(); ++k)
            judge(copies[k], "mutation " + std::to_string(k));
        ++files;
    }
    EXPECT_GT(files, 0);
}

// Eight damaged copies of each animation file (cuts and mutations) played by the program on
// their model at three frames: status 0 with the pictures, or 1 with a message; no sanitizer
// report.
TEST(animsweep, render)
{
    if (!fs::is_directory(TAVRIK_SAMPLES)) GTEST_SKIP() << "no samples at " << TAVRIK_SAMPLES;
    scratchdir work;
    std::vector<programrun> runs;
    for (const animsample& a : animsamples()) {
        std::vector<filebytes> copies = mutatefile(a.anim, 4, 13);
        for (std::size_t k = 1; k <= 4; ++k)
            copies.push_back(cutfile(a.anim, a.anim.size() * k / 5));
        for (std::size_t k = 0; k < copies.size(); ++k) {
            const std::string name = fs::path(a.name).filename().string() + "-" + std::to_string(k);
            fs::create_directory(work.path(name));
            programrun r;
            r.program = TAVRIK_RENDER;
            r.dir = work.path(name);
            r.args = {"--ds",
                      "--anim",
                      work.write(name + "/a" + a.extension, copies[k]),
                      "--frames",
                      "0:240:120",
                      a.modelpath.empty() ? work.write(name + "/m.tavrik", a.model) : a.modelpath,
                      "out%d.png"};
            runs.push_back(r);
        }
    }
    runprograms(runs, 8, renderseconds);
    int faults = 0;
    for (const programrun& r : runs) {
        std::string fault;
        if (r.timedout)
            fault = "ran past its time bound";
        else if (sanitizerreport(r.errors))
            fault = "sanitizer report:\n" + r.errors;
        else if (r.status == 1 && r.errors.empty())
            fault = "status 1 and no message";
        else if (r.status == 0 && !fs::exists(fs::path(r.dir) / "out240.png"))
            fault = "status 0 without its pictures";
        else if (r.status != 0 && r.status != 1)
            fault = "exit status " + std::to_string(r.status);
        if (!fault.empty() && ++faults <= 10) ADD_FAILURE() << r.args[2] << ": " << fault;
    }
    EXPECT_GT(runs.size(), 0u);
}
