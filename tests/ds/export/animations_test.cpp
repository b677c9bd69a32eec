// Joint animations in the export: every frame drawn where the scene draws it (fixtures and the
// samples' animations), the forms that a frame asks of the nodes, and the channels and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cases.h"
#include "ds/anim/animfiles.h"
#include "ds/scene/loadscene.h"
#include "fixture.h"
#include "support/readback.h"
#include "support/samples.h"

using namespace tavrik::ds;

namespace
{

// The export of `s` with the joint animations of `files` on each model, read back.
std::optional<tinygltf::Model> exportwith(scene& s, const std::vector<animfile>& files,
                                          std::vector<modelanims>& bound, float scale = 1)
{
    std::vector<std::string> warnings;
    bound.clear();
    for (const scenemodel& m : s.models)
        bound.push_back(bindanims(s, m, files, true, warnings));
    EXPECT_TRUE(warnings.empty());
    gltfoptions o;
    o.scale = scale;
    const pngset pngs = encodetextures(s, o, warnings);
    tavrik::core::result<gltfdocument> d = makegltf(s, pngs, o, gltfform::binary, "x", bound);
    if (!d) {
        ADD_FAILURE() << d.error().text;
        return std::nullopt;
    }
    return readglb(glbbytes(*d));
}

animfile jointfile(std::vector<jointanim> anims)
{
    animfile f;
    f.joints = std::move(anims);
    return f;
}

// What every animation must be: LINEAR samplers over times from 0 that rise to the last
// frame's, as many values as times, unit rotations on one hemisphere from key to key, and
// one channel per node and path.
void expectsound(const tinygltf::Model& g, const std::vector<int>& framecounts)
{
    ASSERT_EQ(g.animations.size(), framecounts.size());
    for (std::size_t k = 0; k < g.animations.size(); ++k) {
        const tinygltf::Animation& a = g.animations[k];
        ASSERT_FALSE(a.channels.empty());
        std::set<std::pair<int, std::string>> targets;
        for (const tinygltf::AnimationChannel& c : a.channels) {
            EXPECT_TRUE(targets.insert({c.target_node, c.target_path}).second);
            const tinygltf::AnimationSampler& s =
                a.samplers.at(static_cast<std::size_t>(c.sampler));
            EXPECT_EQ(s.interpolation, "LINEAR");
            const std::vector<double> times = accessorvalues(g, s.input);
            const std::vector<double> values = accessorvalues(g, s.output);
            ASSERT_FALSE(times.empty());
            EXPECT_EQ(times.front(), 0);
            EXPECT_FLOAT_EQ(float(times.back()), float(std::max(framecounts[k] - 1, 0) / 30.0));
            EXPECT_TRUE(std::adjacent_find(times.begin(), times.end(), std::greater_equal<>()) ==
                        times.end());
            const tinygltf::Accessor& in = g.accessors.at(static_cast<std::size_t>(s.input));
            EXPECT_EQ(in.minValues, std::vector<double>{times.front()});
            EXPECT_EQ(in.maxValues, std::vector<double>{times.back()});
            const std::size_t n = c.target_path == "rotation" ? 4 : 3;
            ASSERT_EQ(values.size(), n * times.size()) << c.target_path;
            if (n != 4) continue;
            for (std::size_t i = 0; i < times.size(); ++i) {
                const glm::dvec4 q(values[4 * i], values[4 * i + 1], values[4 * i + 2],
                                   values[4 * i + 3]);
                EXPECT_NEAR(glm::length(q), 1, 1e-6);
                if (i > 0) {
                    const glm::dvec4 p(values[4 * i - 4], values[4 * i - 3], values[4 * i - 2],
                                       values[4 * i - 1]);
                    EXPECT_GE(glm::dot(p, q), 0) << "key " << i;
                }
            }
        }
    }
}

// Every `step`th frame and the last of animation `k` of model 0 drawn by the export where the
// scene draws it.
void expectframes(scene s, const tinygltf::Model& g, const modelanims& a, int k, double tolerance,
                  int step = 1)
{
    const int frames = std::max(a.joints[static_cast<std::size_t>(k)]->framecount, 1);
    std::vector<int> chosen;
    for (int f = 0; f < frames; f += step)
        chosen.push_back(f);
    if (chosen.back() != frames - 1) chosen.push_back(frames - 1);
    for (int f : chosen) {
        SCOPED_TRACE("frame " + std::to_string(f));
        showframe(s, s.models[0], a, k, f, glm::mat4(1.0f));
        tinygltf::Model posed = g;
        poseat(posed, k, f / 30.0);
        expectsamedrawing(s, posed, 0, tolerance);
    }
}

// The channels of animation 0: "NODE path" each.
std::vector<std::string> channelsof(const tinygltf::Model& g)
{
    std::vector<std::string> out;
    for (const tinygltf::AnimationChannel& c : g.animations.at(0).channels)
        out.push_back(g.nodes.at(static_cast<std::size_t>(c.target_node)).name + " " +
                      c.target_path);
    return out;
}

} // namespace

TEST(addanimations, everyframedrawnasthescenedrawsit)
{
    for (animcase& c : animcases()) {
        SCOPED_TRACE(c.name);
        const std::vector<animfile> files{jointfile({c.anim})};
        std::vector<modelanims> bound;
        std::optional<tinygltf::Model> g = exportwith(c.s, files, bound);
        ASSERT_TRUE(g);
        expectsound(*g, {c.anim.framecount});
        EXPECT_EQ(channelsof(*g), c.channels);
        // the nodes hold the rest pose, whatever frame 0 shows
        expectsamedrawing(c.s, *g);
        const std::size_t plain = c.s.models[0].nodes.size() + 1 + g->skins.size();
        EXPECT_EQ(g->nodes.size(), plain + (c.extra.empty() ? 0 : 1));
        if (!c.extra.empty()) {
            EXPECT_GE(nodenamed(*g, c.extra), 0);
        }
        expectframes(c.s, *g, bound[0], 0, 1e-5);
    }
}

TEST(addanimations, samplesdrawwherethescenedraws)
{
    TAVRIK_NEED_SAMPLES();
    for (const char* name : {"dragon", "phoenix"}) {
        SCOPED_TRACE(name);
        tavrik::core::result<scene> s = loadscenefile(samplesdir() + "/" + name + ".tavrik");
        ASSERT_TRUE(s) << s.error().text;
        std::vector<tavrik::core::diagnostic> errors;
        const std::vector<animfile> files =
            readanimfiles({samplesdir() + "/" + name + ".nsbca"}, errors);
        ASSERT_TRUE(errors.empty() && files.at(0).skipped.empty());
        std::vector<modelanims> bound;
        std::optional<tinygltf::Model> g = exportwith(*s, files, bound);
        ASSERT_TRUE(g);
        const jointanim& anim = *bound[0].joints.at(0);
        expectsound(*g, {anim.framecount});
        EXPECT_EQ(g->animations[0].name, anim.name);
        // within what the nearest rotations leave of the file's 1/4096 steps
        expectframes(*s, *g, bound[0], 0, 3e-4, 10);
    }
}

// Keys only where a value changes or stops changing; translations scaled with the model; an
// animation that moves nothing keeps its frames on the model's node; one of no frames shows
// frame 0; names kept, repeated ones too.
TEST(addanimations, keys)
{
    modelbytes m;
    m.nodes = {restnode("n", {0, 0, 0})};
    m.stream = cat({nodecommand(0, 0), drawcommand(0, 0)});
    m.lists = {trianglelist({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})};
    scene s = scenewith(m);
    const std::vector<animfile> files{
        jointfile({{"model", 0, 10, {translating({0, 1, 2, 3, 3, 3, 3, 3, 3, 3})}},
                   {"model", 0, 6, {holding(glm::mat3(1.0f))}},
                   {"model", 0, 0, {holding(turn(90, {0, 1, 0}))}}})};
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        std::vector<modelanims> bound;
        std::optional<tinygltf::Model> g = exportwith(s, files, bound, scale);
        ASSERT_TRUE(g);
        expectsound(*g, {10, 6, 0});
        for (const tinygltf::Animation& a : g->animations)
            EXPECT_EQ(a.name, "model");
        auto keys = [&](int k) {
            const tinygltf::Animation& a = g->animations.at(static_cast<std::size_t>(k));
            const tinygltf::AnimationSampler& sm = a.samplers.at(0);
            return std::make_pair(accessorvalues(*g, sm.input), accessorvalues(*g, sm.output));
        };
        const auto [times, values] = keys(0);
        std::vector<double> frames, x;
        for (double t : times)
            frames.push_back(std::round(t * 30));
        for (std::size_t i = 0; i < values.size(); i += 3)
            x.push_back(values[i] / scale);
        EXPECT_EQ(frames, (std::vector<double>{0, 1, 2, 3, 9}));
        EXPECT_EQ(x, (std::vector<double>{0, 1, 2, 3, 3}));

        const tinygltf::AnimationChannel& held = g->animations[1].channels.at(0);
        EXPECT_EQ(g->animations[1].channels.size(), 1u);
        EXPECT_EQ(g->nodes.at(static_cast<std::size_t>(held.target_node)).name, "model");
        EXPECT_EQ(keys(1).first.size(), 2u);
        EXPECT_EQ(keys(2).first, std::vector<double>{0});
    }
}
