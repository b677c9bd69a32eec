// tavrik-import on a real model's textures: the clock's four textures taken out by tavrik-files
// and put back by tavrik-import, bound by the scene as before and drawn alike by the DS view.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/capture.h"
#include "support/childprocess.h"
#include "support/samples.h"

namespace fs = std::filesystem;

// The clock drawn with its four textures taken out and put back by tavrik-import: the scene
// binds them as before and the DS view draws the same picture.
TEST(tavrikimport, clockroundtrip)
{
    TAVRIK_NEED_SAMPLES();
    scratchdir d;
    const std::string samples = samplesdir();
    fs::copy_file(samples + "/clock.tavrik", d.path("clock.tavrik"));
    const childrun pictures =
        runchild(TAVRIK_FILES, {"--images", "out", samples + "/clock.nsbtx"}, d.path(""));
    ASSERT_EQ(pictures.status, 0) << pictures.err;
    std::vector<std::string> args;
    for (const std::string& line : splitlines(pictures.out))
        args.push_back(line.substr(0, line.find(' ')));
    ASSERT_EQ(args.size(), 4u);
    args.insert(args.end(), {"-o", "clock.nsbtx"});
    const childrun import = runchild(TAVRIK_IMPORT, args, d.path(""));
    ASSERT_EQ(import.status, 0) << import.err;
    for (const std::string& line : splitlines(import.out))
        EXPECT_TRUE(line.ends_with(", exact") || line.starts_with("clock.nsbtx: ")) << line;

    const childrun before = runchild(TAVRIK_SCENE, {"clock.tavrik"}, samples);
    const childrun after = runchild(TAVRIK_SCENE, {"clock.tavrik"}, d.path(""));
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, before.out);
    const childrun drawnbefore =
        runchild(TAVRIK_RENDER, {"--ds", samples + "/clock.tavrik", d.path("before.png")});
    const childrun drawnafter =
        runchild(TAVRIK_RENDER, {"--ds", "clock.tavrik", "after.png"}, d.path(""));
    ASSERT_EQ(drawnbefore.status, 0) << drawnbefore.err;
    ASSERT_EQ(drawnafter.status, 0) << drawnafter.err;
    EXPECT_EQ(readtextfile(d.path("before.png")), readtextfile(d.path("after.png")));
}
