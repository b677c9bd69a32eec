// Round trips through glTF: every sample model (the loose ones and those in the archives) and the
// export's node and skin fixtures exported, imported back, and built again: the same nodes,
// materials, counts and box, the header agreeing, and the same picture; the animated samples'
// joint animations drawn at their frames as before.
#include <gtest/gtest.h>

#include <cmath>

#include "cases.h"
#include "ds/anim/readanim.h"
#include "ds/export/gltf.h"
#include "ds/import/importgltf.h"
#include "ds/scene/loadscene.h"
#include "external.h"
#include "gl/ds/play.h"
#include "support/boxcheck.h"
#include "support/dsdrawtest.h"
#include "support/samples.h"

using namespace tavrik;
using namespace tavrik::ds;

namespace
{

std::vector<std::uint8_t> exported(const scene& s, const std::vector<modelanims>& anims = {})
{
    std::vector<std::string> warnings;
    const gltfoptions o;
    const pngset pngs = encodetextures(s, o, warnings);
    core::result<gltfdocument> d = makegltf(s, pngs, o, gltfform::binary, "x", anims);
    EXPECT_TRUE(d) << d.error().text;
    return d ? glbbytes(*d) : std::vector<std::uint8_t>{};
}

std::optional<importedfile> imported(const std::vector<std::uint8_t>& glb)
{
    core::result<importedfile> f = importgltf(glb, true, "", importoptions{});
    if (!f) {
        ADD_FAILURE() << f.error().text;
        return std::nullopt;
    }
    return std::move(*f);
}

std::optional<scene> built(const std::vector<std::uint8_t>& file)
{
    core::result<scene> s = loadscenebytes(file, std::nullopt);
    EXPECT_TRUE(s) << s.error().text;
    if (!s) return std::nullopt;
    return std::move(*s);
}

// Pixels whose colour differs by more than a step of rounding.
std::size_t differing(const picture& a, const picture& b)
{
    if (a.width != b.width || a.height != b.height) return a.pixels.size() + b.pixels.size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        n += !near(a.pixels[i], b.pixels[i], 2);
    return n;
}

// What the round trip keeps of a model: its nodes, materials, counts and box.
void expectsame(const scenemodel& a, const scenemodel& b)
{
    EXPECT_EQ(b.name, a.name);
    ASSERT_EQ(b.nodes.size(), a.nodes.size());
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        SCOPED_TRACE(a.nodes[i].name);
        EXPECT_EQ(b.nodes[i].name, a.nodes[i].name);
        EXPECT_EQ(b.nodes[i].parent, a.nodes[i].parent);
        EXPECT_EQ(b.nodes[i].board, a.nodes[i].board);
        EXPECT_EQ(b.nodes[i].compensate, a.nodes[i].compensate);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(b.nodes[i].world[3][c], a.nodes[i].world[3][c],
                        1e-3 + std::abs(a.nodes[i].world[3][c]) * 1e-5);
    }
    ASSERT_EQ(b.materials.size(), a.materials.size());
    for (std::size_t i = 0; i < a.materials.size(); ++i) {
        const scenematerial &x = a.materials[i], &y = b.materials[i];
        SCOPED_TRACE(x.name);
        EXPECT_EQ(y.name, x.name);
        EXPECT_EQ(std::tie(y.diffuse, y.ambient, y.specular, y.emission, y.lights, y.alpha,
                           y.polygonid, y.front, y.back, y.texgen, y.texmatrix),
                  std::tie(x.diffuse, x.ambient, x.specular, x.emission, x.lights, x.alpha,
                           x.polygonid, x.front, x.back, x.texgen, x.texmatrix));
        EXPECT_EQ(std::tie(y.texname, y.palname, y.repeats, y.repeatt, y.flips, y.flipt),
                  std::tie(x.texname, x.palname, x.repeats, x.repeatt, x.flips, x.flipt));
    }
    EXPECT_EQ(b.counted, a.counted);
    const counts all{b.counted.vertices + b.hidden.vertices, b.counted.polygons + b.hidden.polygons,
                     b.counted.triangles + b.hidden.triangles, b.counted.quads + b.hidden.quads};
    EXPECT_EQ(b.header, all);
    ASSERT_EQ(b.box.has_value(), a.box.has_value());
    if (!a.box) return;
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(b.box->min[c], a.box->min[c], a.boxscale / 4096);
        EXPECT_NEAR(b.box->max[c], a.box->max[c], a.boxscale / 4096);
        EXPECT_NEAR(b.headerbox.min[c], b.box->min[c], boxtolerance(b, b.box->min[c]));
        EXPECT_NEAR(b.headerbox.max[c], b.box->max[c], boxtolerance(b, b.box->max[c]));
    }
}

// The sample model files and the models in the sample archives, as member paths.
std::vector<std::string> samplemodels()
{
    std::vector<std::string> out;
    for (const std::string& name : samplenames())
        out.push_back(name + ".tavrik");
    for (const char* archive : {"show.narc", "lobby.narc", "effects.narc"})
        for (int i = 0;; ++i) {
            const std::string path = std::string(archive) + "/" + std::to_string(i);
            const std::vector<std::uint8_t> b = samplebytes(path);
            if (b.empty()) break;
            if (b.size() > 4 && std::equal(b.begin(), b.begin() + 4, "BMD0")) out.push_back(path);
        }
    return out;
}

} // namespace

// Every sample model comes back with its nodes, materials, counts and box, and its picture.
TEST(roundtrip, samples)
{
    TAVRIK_NEED_SAMPLES();
    std::size_t worst = 0;
    for (const std::string& path : samplemodels()) {
        SCOPED_TRACE(path);
        const std::vector<std::uint8_t> bytes = samplebytes(path);
        // a loose file's companion textures, as tavrik-gltf finds them beside it
        core::result<scene> a = path.find('/') == std::string::npos
                                    ? loadscenefile(samplesdir() + "/" + path)
                                    : loadscenebytes(bytes, std::nullopt);
        ASSERT_TRUE(a) << a.error().text;
        const std::optional<importedfile> f = imported(exported(*a));
        ASSERT_TRUE(f);
        const std::optional<scene> b = built(f->model);
        ASSERT_TRUE(b);
        ASSERT_EQ(b->models.size(), a->models.size());
        for (std::size_t k = 0; k < a->models.size(); ++k)
            expectsame(a->models[k], b->models[k]);
        // the draws that the stream hides at rest, and no animation shows, are not exported:
        // the view frames what it could show, so compare where that is all there is
        if (a->models[0].hidden.vertices > 0) continue;
        const frame fa = drawscene(*a), fb = drawscene(*b);
        const std::vector<scenematerial>& mats = a->models[0].materials;
        if (path.find('/') == std::string::npos &&
            std::any_of(mats.begin(), mats.end(), [](auto& m) { return m.alpha > 0; })) {
            EXPECT_GT(drawn(fa.pic), 0u); // the comparison is of pictures of something
        }
        const std::size_t d = differing(fa.pic, fb.pic);
        EXPECT_LE(d, 4u);
        worst = std::max(worst, d);
    }
    RecordProperty("worstpixels", int(worst));
}

// The animated samples' joint animations come back frame by frame.
TEST(roundtrip, jointanimations)
{
    TAVRIK_NEED_SAMPLES();
    for (const animatedsample& sample : animatedsamples()) {
        SCOPED_TRACE(sample.name);
        core::result<scene> a = loadscenefile(samplesdir() + "/" + sample.name + ".tavrik");
        ASSERT_TRUE(a) << a.error().text;
        std::vector<animfile> files;
        for (const std::string& p : sample.anims) {
            core::result<animfile> f = readanimfile(samplebytes(p.substr(p.rfind('/') + 1)));
            ASSERT_TRUE(f);
            if (f->kind == animkind::joint) files.push_back(std::move(*f));
        }
        if (files.empty()) continue;
        std::vector<std::string> warnings;
        const std::vector<modelanims> bound = ds::bindall(*a, files, true, warnings);
        const std::optional<importedfile> f = imported(exported(*a, bound));
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->anim);
        core::result<animfile> back = readanimfile(*f->anim);
        ASSERT_TRUE(back) << back.error().text;
        ASSERT_EQ(back->joints.size(), files[0].joints.size());
        EXPECT_EQ(back->joints[0].framecount, files[0].joints[0].framecount);
        const std::optional<scene> b = built(f->model);
        ASSERT_TRUE(b);
        std::vector<std::function<void(gl::dsview&)>> steps;
        for (int frame : {0, sample.frames / 2, sample.frames - 1})
            steps.push_back([frame](gl::dsview& v) { v.frame = frame; });
        const std::vector<frame> fa = drawframes(*a, files, steps);
        const std::vector<frame> fb = drawframes(*b, {*back}, steps);
        ASSERT_EQ(fa.size(), fb.size());
        for (std::size_t i = 0; i < fa.size(); ++i)
            EXPECT_LE(differing(fa[i].pic, fb[i].pic), 4u) << "step " << i;
    }
}

// Models whose texture pattern animations give their material an atlas in the export come back
// with their own texture, drawn at rest as before.
TEST(roundtrip, patternedmaterials)
{
    TAVRIK_NEED_SAMPLES();
    const std::pair<const char*, const char*> cases[] = {{"effects.narc/61", "effects.narc/62"},
                                                         {"effects.narc/66", "effects.narc/67"}};
    for (const auto& [model, pattern] : cases) {
        SCOPED_TRACE(model);
        core::result<scene> a = loadscenebytes(samplebytes(model), std::nullopt);
        ASSERT_TRUE(a) << a.error().text;
        core::result<animfile> anim = readanimfile(samplebytes(pattern));
        ASSERT_TRUE(anim);
        const std::vector<animfile> files{std::move(*anim)}; // the bound animations point in
        std::vector<std::string> warnings;
        const std::vector<modelanims> bound = ds::bindall(*a, files, true, warnings);
        ASSERT_FALSE(bound.empty());
        ASSERT_FALSE(bound[0].patterns.empty());
        const std::optional<importedfile> f = imported(exported(*a, bound));
        ASSERT_TRUE(f);
        const std::optional<scene> b = built(f->model);
        ASSERT_TRUE(b);
        expectsame(a->models[0], b->models[0]);
        EXPECT_LE(differing(drawscene(*a).pic, drawscene(*b).pic), 4u);
    }
}

// The export's node and skin fixtures: nodes that need two glTF nodes, parents the stream gives
// oddly, skins with several binds of a node: the vertices come back where they were.
TEST(roundtrip, fixtures)
{
    std::vector<namedscene> cases = nodecases();
    for (namedscene& c : skincases())
        if (c.name != "five influences") // glTF's four are all the export writes
            cases.push_back(std::move(c));
    for (const namedscene& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<importedfile> f = imported(exported(c.s));
        ASSERT_TRUE(f);
        const std::optional<scene> b = built(f->model);
        ASSERT_TRUE(b);
        const scenemodel &x = c.s.models[0], &y = b->models[0];
        EXPECT_EQ(y.counted, x.counted);
        std::vector<glm::vec3> want, got;
        for (const scenepolygon& p : x.polygons)
            for (const scenevertex& v : p.vertices)
                if (!p.hidden) want.push_back(v.position);
        for (const scenepolygon& p : y.polygons)
            for (const scenevertex& v : p.vertices)
                got.push_back(v.position);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[i][k], want[i][k], 2e-3 + std::abs(want[i][k]) * 1e-4)
                    << "vertex " << i;
    }
}
