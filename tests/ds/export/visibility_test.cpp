// Visibility animations in the export: at every frame the glTF scene shows exactly the
// triangles that the DS draws (rigid, in several nodes' matrices, and skinned, shown and hidden
// at rest), with STEP scales; a joint animation of the same name is one animation with it;
// what no animation shows is left out. Fixtures and the archive's two real ones.
#include <gtest/gtest.h>

#include <algorithm>

#include "cases.h"
#include "ds/anim/readanim.h"
#include "ds/scene/animate.h"
#include "ds/scene/loadscene.h"
#include "fixture.h"
#include "support/readback.h"
#include "support/samples.h"

using namespace tavrik::ds;

namespace
{

using face = std::array<glm::dvec3, 3>;

double area(const face& f)
{
    return glm::length(glm::cross(f[1] - f[0], f[2] - f[0]));
}

// How far apart two triangles are: their farthest corners, in the nearest order of corners.
double apart(const face& a, const face& b)
{
    double best = INFINITY;
    std::array<std::size_t, 3> order{0, 1, 2};
    do {
        double d = 0;
        for (std::size_t c = 0; c < 3; ++c)
            d = std::max(d, glm::length(a[c] - b[order[c]]));
        best = std::min(best, d);
    } while (std::next_permutation(order.begin(), order.end()));
    return best;
}

// The triangles that the model draws (not hidden), each with its corners in one order.
std::vector<face> drawnfaces(const scenemodel& m)
{
    std::vector<face> out;
    for (const scenepolygon& p : m.polygons) {
        if (p.hidden) continue;
        for (std::size_t i = 0; i + 3 <= p.indices.size(); i += 3) {
            face f;
            for (std::size_t c = 0; c < 3; ++c)
                f[c] = glm::dvec3(p.vertices.at(p.indices[i + c]).position);
            out.push_back(f);
        }
    }
    return out;
}

// The triangles that have an area: a hidden one is collapsed to a point (and the file may draw
// some without area).
std::vector<face> withareas(const std::vector<face>& faces, double size)
{
    std::vector<face> out;
    for (const face& f : faces)
        if (area(f) > 1e-9 * size * size) out.push_back(f);
    return out;
}

// The export shows the scene's drawn triangles and no others, within `tolerance` of the
// coordinates' size.
void expectsameshown(const scenemodel& m, const tinygltf::Model& g, double tolerance)
{
    const std::vector<face> drawn = drawnfaces(m);
    double size = 1;
    for (const face& f : drawn)
        for (const glm::dvec3& v : f)
            size = std::max({size, std::abs(v.x), std::abs(v.y), std::abs(v.z)});
    const std::vector<face> want = withareas(drawn, size);
    const std::vector<face> got = withareas(drawnof(g, 0).faces, size);
    ASSERT_EQ(got.size(), want.size());
    std::vector<bool> taken(got.size());
    int faults = 0;
    for (const face& w : want) {
        std::size_t best = 0;
        double bestd = INFINITY;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const double d = taken[i] ? INFINITY : apart(w, got[i]);
            if (d < bestd) {
                bestd = d;
                best = i;
            }
        }
        taken[best] = true;
        if (bestd > tolerance * size && ++faults <= 5)
            ADD_FAILURE() << "a triangle at (" << w[0].x << ", " << w[0].y << ", " << w[0].z
                          << ") is shown " << bestd << " away";
    }
}

std::optional<tinygltf::Model> exportwith(scene& s, const std::vector<animfile>& files,
                                          modelanims& bound)
{
    std::vector<std::string> warnings;
    bound = bindanims(s, s.models.at(0), files, true, warnings);
    EXPECT_TRUE(warnings.empty());
    const pngset pngs = encodetextures(s, {}, warnings);
    tavrik::core::result<gltfdocument> d = makegltf(s, pngs, {}, gltfform::binary, "x", {bound});
    if (!d) {
        ADD_FAILURE() << d.error().text;
        return std::nullopt;
    }
    return readglb(glbbytes(*d));
}

// Frame by frame, animation `k` of the export against the scene at that frame.
void expectframes(scene s, const tinygltf::Model& g, const modelanims& a, int joint, int k,
                  const std::vector<int>& frames, double tolerance)
{
    for (int f : frames) {
        SCOPED_TRACE("frame " + std::to_string(f));
        showframe(s, s.models[0], a, joint, f, glm::mat4(1.0f));
        tinygltf::Model posed = g;
        poseat(posed, k, static_cast<float>(f / 30.0)); // the key times' own rounding
        expectsameshown(s.models[0], posed, tolerance);
    }
}

} // namespace

TEST(visibilityexport, everyframeshowswhatthescenedraws)
{
    scene s = visibilityscene();
    {
        // without a visibility animation the stored-hidden draws are left out
        ASSERT_EQ(s.models[0].hidden.triangles, 2);
        std::optional<tinygltf::Model> g = exportandread(s);
        ASSERT_TRUE(g);
        EXPECT_EQ(drawnof(*g, 0).triangles, 2);
        expectsameshown(s.models[0], *g, 1e-6);
    }
    animfile vis;
    vis.kind = animkind::visibility;
    vis.visibilities = {blinking("model")};
    animfile joint;
    nodetracks still, turning;
    turning.flags = 0;
    turning.rotfrom = partfrom::track;
    turning.rot.constant = false;
    turning.rot.last = 4;
    for (int f = 0; f < 4; ++f)
        turning.rot.samples.push_back(glm::mat3(turn(90 + 20.0f * f, {0, 0, 1})));
    joint.joints = {{"model", 0, 4, {still, turning, still}}};
    struct filecase {
        const char* name;
        std::vector<animfile> files;
        int joint; // the joint animation the scene plays; -1: none
    };
    const filecase cases[] = {{"visibility alone", {vis}, -1},
                              {"with a joint animation of its name", {joint, vis}, 0}};
    for (const filecase& c : cases) {
        SCOPED_TRACE(c.name);
        modelanims a;
        std::optional<tinygltf::Model> g = exportwith(s, c.files, a);
        ASSERT_TRUE(g);
        ASSERT_EQ(g->animations.size(), 1u) << "one animation of the one name";
        EXPECT_EQ(g->animations[0].name, "model");
        EXPECT_EQ(drawnof(*g, 0).triangles, 4);
        int steps = 0;
        for (const tinygltf::AnimationChannel& ch : g->animations[0].channels) {
            const tinygltf::AnimationSampler& sm =
                g->animations[0].samplers.at(static_cast<std::size_t>(ch.sampler));
            if (sm.interpolation != "STEP") continue;
            ++steps;
            EXPECT_EQ(ch.target_path, "scale");
            for (double v : accessorvalues(*g, sm.output))
                EXPECT_TRUE(v == 0 || v == 1) << v;
            EXPECT_EQ(accessorvalues(*g, sm.input).back(), 3 / 30.0f) << "to the last frame";
        }
        EXPECT_GT(steps, 0);
        // at rest, as stored; then every frame
        expectsameshown(s.models[0], *g, 1e-6);
        expectframes(s, *g, a, c.joint, 0, {0, 1, 2, 3}, 1e-5);
    }
}

// Of another name, a visibility animation is an animation of its own beside the joint one.
TEST(visibilityexport, othernamesapart)
{
    scene s = visibilityscene();
    animfile vis;
    vis.kind = animkind::visibility;
    vis.visibilities = {blinking("blink", 3)}; // of the model's node count: it fits
    animfile joint;
    joint.joints = {{"model", 0, 2, {nodetracks{}, nodetracks{}, nodetracks{}}}};
    const std::vector<animfile> files{joint, vis};
    modelanims a;
    std::optional<tinygltf::Model> g = exportwith(s, files, a);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->animations.size(), 2u);
    EXPECT_EQ(g->animations[0].name, "model");
    EXPECT_EQ(g->animations[1].name, "blink");
    expectframes(s, *g, a, -1, 1, {0, 1, 2, 3}, 1e-5);
}

// The archive's two models with their joint and visibility animations: at each frame where the
// visible set changes, and the one before, the export shows what the scene draws.
TEST(visibilityexport, archivedsamples)
{
    TAVRIK_NEED_SAMPLES();
    struct samplecase {
        const char* model;
        std::vector<const char*> anims;
    };
    const samplecase cases[] = {{"show.narc/7", {"show.narc/8", "show.narc/11"}},
                                {"show.narc/15", {"show.narc/16", "show.narc/19"}}};
    for (const samplecase& c : cases) {
        SCOPED_TRACE(c.model);
        tavrik::core::result<scene> s = loadscenebytes(samplebytes(c.model), std::nullopt);
        ASSERT_TRUE(s) << s.error().text;
        std::vector<animfile> files;
        for (const char* path : c.anims) {
            tavrik::core::result<animfile> f = readanimfile(samplebytes(path));
            ASSERT_TRUE(f) << f.error().text;
            files.push_back(std::move(*f));
        }
        modelanims a;
        std::optional<tinygltf::Model> g = exportwith(*s, files, a);
        ASSERT_TRUE(g);
        ASSERT_EQ(a.joints.size(), 1u);
        ASSERT_EQ(a.visibilities.size(), 1u);
        ASSERT_EQ(g->animations.size(), 1u);
        // the frames where the drawn set changes, found by the scene
        std::vector<int> frames{0};
        scene work = *s;
        std::vector<bool> last;
        for (int f = 0; f < a.visibilities[0]->framecount; ++f) {
            showframe(work, work.models[0], a, 0, f, glm::mat4(1.0f));
            std::vector<bool> now;
            for (const scenepolygon& p : work.models[0].polygons)
                now.push_back(p.hidden);
            if (f > 0 && now != last) frames.insert(frames.end(), {f - 1, f});
            last = now;
        }
        EXPECT_GT(frames.size(), 2u);
        // within what the nearest rotations leave of the file's 1/4096 steps
        expectframes(*s, *g, a, 0, 0, frames, 3e-4);
    }
}
