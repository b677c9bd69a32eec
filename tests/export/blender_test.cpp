// Blender's own glTF importer on the exports of every sample and the example: the triangles
// of its meshes are the header's (the scene's for the example), and the samples exported with
// their animations give actions over the joint animation's frames. Skips where Blender is
// absent.
#include <gtest/gtest.h>

#include <filesystem>

#include "ds/scene/loadscene.h"
#include "external.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/samples.h"

using namespace tavrik::ds;

TEST(blender, importstheexports)
{
    const std::string blender = findprogram("blender");
    if (blender.empty()) GTEST_SKIP() << "blender is not on PATH";
    std::vector<std::string> paths{TAVRIK_SOURCE "/examples/example.tavrik"};
    for (const std::string& name : samplenames())
        paths.push_back(samplesdir() + "/" + name + ".tavrik");
    scratchdir dir;
    std::vector<std::string> args{"-b", "--factory-startup", "--python",
                                  TAVRIK_SOURCE "/tests/export/blenderimport.py", "--"};
    const std::vector<animatedsample> animated = animatedsamples();
    std::map<std::string, int> want;
    std::map<std::string, int> frames; // of each animated export's joint animation
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string error;
        std::optional<scene> s = loadscenefile(paths[i], error);
        ASSERT_TRUE(s) << error;
        int triangles = 0;
        for (const scenemodel& m : s->models) {
            const counts& c = i == 0 ? m.counted : m.header;
            triangles += c.triangles + 2 * c.quads;
        }
        for (const std::string& f : exportboth(*s, dir.path(""), "file" + std::to_string(i))) {
            args.push_back(f);
            want[f] = triangles;
        }
        const std::string name = std::filesystem::path(paths[i]).stem().string();
        for (const animatedsample& a : animated)
            if (a.name == name)
                for (const std::string& f : exportanimated(a, dir.path(""))) {
                    args.push_back(f);
                    want[f] = triangles;
                    frames[f] = a.frames;
                }
    }
    // Blender takes its Python from the python3 on PATH: Debian's own
    childrun r =
        runchild(blender, args, dir.path(""), {"PATH=/usr/bin:/bin"}, childinput::devnull, 900);
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, int> got;
    std::map<std::string, std::vector<std::string>> actions; // "frames A to B" of each
    for (const std::string& line : splitlines(r.out)) {
        const std::size_t colon = line.rfind(": ");
        if (colon != std::string::npos && line.ends_with(" triangles"))
            got[line.substr(0, colon)] = std::stoi(line.substr(colon + 2));
        const std::size_t action = line.find(": action ");
        if (action != std::string::npos)
            actions[line.substr(0, action)].push_back(line.substr(line.rfind(" frames ") + 1));
    }
    EXPECT_EQ(got, want) << r.out;
    for (const auto& [file, triangles] : want) {
        SCOPED_TRACE(file);
        if (!frames.count(file)) {
            EXPECT_EQ(actions[file].size(), 0u);
            continue;
        }
        // at 30 frames a second the keys span the frames 0 to the last
        EXPECT_FALSE(actions[file].empty()) << r.out;
        for (const std::string& range : actions[file])
            EXPECT_EQ(range, "frames 0 to " + std::to_string(frames[file] - 1));
    }
}
