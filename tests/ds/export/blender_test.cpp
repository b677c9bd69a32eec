// Blender's own glTF importer on the exports of every sample and the example: the triangles
// of its meshes are the header's (the scene's for the example), the samples exported with
// their animations give actions over the joint animation's frames, and exports with visibility
// animations show at each frame what the scene draws. Skips where Blender is absent.
#include <gtest/gtest.h>

#include <filesystem>

#include "cases.h"
#include "ds/anim/readanim.h"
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
                                  TAVRIK_SOURCE "/tests/ds/export/blenderimport.py", "--"};
    const std::vector<animatedsample> animated = animatedsamples();
    std::map<std::string, int> want;
    std::map<std::string, int> frames; // of each animated export's joint animation
    for (std::size_t i = 0; i < paths.size(); ++i) {
        tavrik::core::result<scene> s = loadscenefile(paths[i]);
        ASSERT_TRUE(s) << s.error().text;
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

// Exports with visibility animations (the fixture with a joint animation of its name, and the
// archive's two models with theirs): at the frames where the drawn set changes, and the ones
// before, Blender shows as many triangles as the scene draws.
TEST(blender, showswhatvisibilityanimationsshow)
{
    const std::string blender = findprogram("blender");
    if (blender.empty()) GTEST_SKIP() << "blender is not on PATH";
    scratchdir dir;
    std::vector<std::string> args{"-b", "--factory-startup", "--python",
                                  TAVRIK_SOURCE "/tests/ds/export/blendershown.py", "--"};
    std::map<std::string, int> want; // "FILE: frame F" to the triangles drawn
    auto add = [&](scene s, const std::vector<animfile>& files, const std::string& name) {
        std::vector<std::string> warnings;
        scenemodel& m = s.models.at(0);
        const std::vector<modelanims> bound{bindanims(s, m, files, true, warnings)};
        const modelanims& a = bound[0];
        const int joint = a.joints.empty() ? -1 : 0;
        std::vector<int> frames{0};
        std::vector<bool> last;
        const int count = a.visibilities.at(0)->framecount;
        std::map<int, int> shown;
        for (int f = 0; f < count; ++f) {
            scene work = s;
            showframe(work, work.models[0], a, joint, f, glm::mat4(1.0f));
            std::vector<bool> now;
            double size = 1;
            for (const scenepolygon& p : work.models[0].polygons) {
                now.push_back(p.hidden);
                for (const scenevertex& v : p.vertices)
                    for (int c = 0; c < 3; ++c)
                        size = std::max(size, std::abs(double(v.position[c])));
            }
            if (f > 0 && now != last) frames.insert(frames.end(), {f - 1, f});
            last = now;
            int n = 0;
            for (const scenepolygon& p : work.models[0].polygons)
                for (std::size_t i = 0; !p.hidden && i + 3 <= p.indices.size(); i += 3) {
                    const glm::dvec3 x(p.vertices[p.indices[i]].position),
                        y(p.vertices[p.indices[i + 1]].position),
                        z(p.vertices[p.indices[i + 2]].position);
                    n += glm::length(glm::cross(y - x, z - x)) > 1e-9 * size * size;
                }
            shown[f] = n;
        }
        const std::string file = exportboth(s, dir.path(""), name, bound).at(0);
        std::string list;
        for (int f : frames) {
            list += (list.empty() ? "" : ",") + std::to_string(f);
            want[file + ": frame " + std::to_string(f)] = shown[f];
        }
        args.insert(args.end(), {file, list});
    };
    animfile vis, joint;
    vis.visibilities = {blinking("model")};
    joint.joints = {{"model", 0, 4, {nodetracks{}, nodetracks{}, nodetracks{}}}};
    add(visibilityscene(), {joint, vis}, "fixture");
    if (!samplesdir().empty())
        for (const auto& [model, jointpath, vispath] : visibilitysamples) {
            tavrik::core::result<scene> s = loadscenebytes(samplebytes(model), std::nullopt);
            ASSERT_TRUE(s) << s.error().text;
            std::vector<animfile> files;
            for (const char* path : {jointpath, vispath}) {
                tavrik::core::result<animfile> f = readanimfile(samplebytes(path));
                ASSERT_TRUE(f) << f.error().text;
                files.push_back(std::move(*f));
            }
            add(*s, files, std::filesystem::path(model).filename().string());
        }
    childrun r =
        runchild(blender, args, dir.path(""), {"PATH=/usr/bin:/bin"}, childinput::devnull, 900);
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, int> got;
    for (const std::string& line : splitlines(r.out)) {
        const std::size_t colon = line.rfind(": ");
        if (colon != std::string::npos && line.ends_with(" shown"))
            got[line.substr(0, colon)] = std::stoi(line.substr(colon + 2));
    }
    EXPECT_EQ(got, want) << r.out;
}
