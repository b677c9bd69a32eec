// Damaged animation files through reading, matching and playing: every cut and seeded mutations
// of the samples' animation files, each frame's scene checked as the drawing relies on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "anim/readanim.h"
#include "scene/animate.h"
#include "scene/loadscene.h"
#include "support/scenecheck.h"
#include "sweep/damage.h"

namespace fs = std::filesystem;

namespace
{

constexpr unsigned boundseconds = 10;

// Reads `bytes` as an animation file and plays what applies to the model at a few frames;
// empty when every step is sound.
std::string judgeanim(scene s, const filebytes& bytes)
{
    std::string error, fault;
    std::optional<animfile> f = readanimfile(bytes, error);
    if (!f && error.empty()) fault = "no animations and no message";
    if (f) {
        const std::vector<animfile> files{*f};
        std::vector<std::string> warnings;
        scenemodel& m = s.models.at(0);
        modelanims a = bindanims(s, m, files, warnings);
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
    for (const auto& e : fs::directory_iterator(TAVRIK_SAMPLES)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".nsbca" && ext != ".nsbta" && ext != ".nsbma" && ext != ".nsbtp") continue;
        std::string error;
        std::optional<scene> s =
            loadscenefile(fs::path(e.path()).replace_extension(".tavrik").string(), error);
        ASSERT_TRUE(s) << error;
        const filebytes bytes = readbytesof(e.path().string());
        int faults = 0;
        auto judge = [&](const filebytes& copy, const std::string& label) {
            startbound(boundseconds, "playing " + e.path().filename().string() + " " + label);
            std::string fault = judgeanim(*s, copy);
            stopbound();
            if (!fault.empty() && ++faults <= 10)
                ADD_FAILURE() << e.path().filename().string() << " " << label << ": " << fault;
        };
        const std::size_t step = std::max<std::size_t>(1, bytes.size() / 250);
        for (std::size_t len = 0; len <= bytes.size(); len += len < 256 ? 1 : step)
            judge(cutfile(bytes, len), "cut to " + std::to_string(len));
        std::vector<filebytes> copies = mutatefile(bytes, 120, 11);
        for (std::size_t k = 0; k < copies.size(); ++k)
            judge(copies[k], "mutation " + std::to_string(k));
        ++files;
    }
    EXPECT_GT(files, 0);
}
