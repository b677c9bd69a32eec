// Animations in the DS view, headless: frames of joint, colour and texture pattern animations
// drawn one after another against each drawn afresh, wrapping, the cycle of what plays, the
// mesh refilled in place, and the samples' skinned joint animation.
#include <gtest/gtest.h>

#include "animwriter.h"
#include "core/widen.h"
#include "ds/anim/animfiles.h"
#include "ds/anim/readanim.h"
#include "ds/scene/loadscene.h"
#include "gl/ds/play.h"
#include "support/dsdrawtest.h"
#include "support/dsfixture.h"
#include "support/glfeedback.h"
#include "support/samples.h"

using namespace tavrik::ds;
using namespace tavrik::gl;

namespace
{

animfile readfixture(const bytes& file, const std::string& path = "anim")
{
    tavrik::core::result<animfile> f = readanimfile(file);
    EXPECT_TRUE(f) << f.error().text;
    if (!f) return {};
    f->path = path;
    return *f;
}

auto atframe(int frame, int joint = 0)
{
    return [=](dsview& v) {
        setjoint(v, joint);
        v.frame = frame;
    };
}

// Each frame of `frames` drawn in one view one after the other, and each drawn in a view of
// its own, give the same picture.
void expectsequenceisfresh(const scene& s, const std::vector<animfile>& files,
                           const std::vector<int>& frames, int joint = 0)
{
    std::vector<std::function<void(dsview&)>> steps;
    for (int f : frames)
        steps.push_back(atframe(f, joint));
    const std::vector<frame> sequence = drawframes(s, files, steps);
    ASSERT_EQ(sequence.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(frames[i]));
        const std::vector<frame> fresh = drawframes(s, files, {steps[i]});
        ASSERT_EQ(fresh.size(), 1u);
        EXPECT_EQ(sequence[i].error, GL_NO_ERROR);
        EXPECT_TRUE(sequence[i].pic.pixels == fresh[0].pic.pixels);
    }
}

} // namespace

TEST(drawview, jointandcolourframes)
{
    std::optional<scene> s = loadfixture(programfixture());
    ASSERT_TRUE(s);
    // node 0 slides 0.1 to the right a frame from 0.1; the translucent quad starts opaque and
    // fades
    const std::vector<animfile> files = {readfixture(slidefile({slide{}})),
                                         readfixture(fadefile("a", "mat1", 10))};
    const std::vector<frame> f = drawframes(
        *s, files, {atframe(0), atframe(5), atframe(10), atframe(12), atframe(2), atframe(0, -1)});
    ASSERT_EQ(f.size(), 6u);
    const glm::vec3 left{-0.7f, -0.5f, 0}, right{1.4f, -0.5f, 0};
    EXPECT_FALSE(near(f[0].at(left), background));
    EXPECT_TRUE(looks(f[0].at(right), background));
    EXPECT_TRUE(looks(f[1].at(left), background)) << "frame 5 has not moved half a unit";
    EXPECT_FALSE(near(f[1].at(right), background));
    // every animation wraps at its own count
    EXPECT_TRUE(f[2].pic.pixels == f[0].pic.pixels);
    EXPECT_TRUE(f[3].pic.pixels == f[4].pic.pixels);
    // the rest pose with the colours still playing: as drawn with the colours alone
    const std::vector<frame> colours = drawframes(*s, {files[1]}, {atframe(0)});
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_TRUE(f[5].pic.pixels == colours[0].pic.pixels);
    EXPECT_TRUE(f[5].pic.pixels != drawscene(*s).pic.pixels) << "the colours did not play";

    expectsequenceisfresh(*s, files, {0, 3, 4, 9, 1, 7});
}

// A quad stored at alpha 0 is not drawn, nor framed, until a colour animation raises its alpha;
// then it is drawn translucent, then opaque, with the framing over every frame taking it in.
TEST(drawview, alphazerocomesbackwithitsanimation)
{
    fixturemodel m;
    m.lists = {quadlist(quad{})};
    bytes file = fixturefile({m});
    setmaterialword(file, 0, 0, 0x0C, 0x80); // front faces, alpha 0
    std::optional<scene> s = loadfixture(file);
    ASSERT_TRUE(s);
    const std::vector<animfile> files = {readfixture(alphafile("m", "mat0", {0, 0, 16, 31}))};
    const std::vector<frame> f = drawframes(*s, files,
                                            {[](dsview& v) {
                                                 v.framing = fit::all;
                                                 showmodel(v, 0);
                                             },
                                             atframe(1), atframe(2), atframe(3)});
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(drawn(f[0].pic), 0u);
    EXPECT_EQ(drawn(f[1].pic), 0u);
    const float a = tavrik::core::unitof(16); // alpha 16 as the DS widens it
    const glm::vec3 centre{0, 0, 0};
    const std::uint8_t over = mix(a, 255, 51);
    EXPECT_TRUE(looks(f[2].at(centre), tavrik::core::rgba{over, over, over, 255}));
    EXPECT_TRUE(looks(f[3].at(centre), tavrik::core::rgba{255, 255, 255, 255}));
    EXPECT_TRUE(borderclear(f[3].pic));
    EXPECT_GT(drawn(f[3].pic), f[3].pic.pixels.size() / 5) << "framed as the quad";
}

// The images that a texture pattern shows are made with the view's other textures.
TEST(drawview, texturepatternframes)
{
    fixturemodel m;
    m.lists = {quadlist(quad{})};
    std::optional<scene> s = loadfixture(fixturefile({m}, halves(red, red), {halves(blue, blue)}));
    ASSERT_TRUE(s);
    wpattern p;
    p.frames = 4;
    p.texnames = {"t", "t1"};
    p.mats = {{"mat0", {{0, 0, 0}, {2, 1, 0}}}};
    const std::vector<animfile> files = {
        readfixture(writeanimfile("BTP0", "PAT0", {{"m", writepattern(p)}}))};
    const std::vector<frame> f = drawframes(*s, files, {atframe(1), atframe(2), atframe(4)});
    ASSERT_EQ(f.size(), 3u);
    const glm::vec3 centre{0, 0, 0};
    EXPECT_TRUE(looks(f[0].at(centre), {255, 0, 0, 255}));
    EXPECT_TRUE(looks(f[1].at(centre), {0, 0, 255, 255}));
    EXPECT_TRUE(looks(f[2].at(centre), {255, 0, 0, 255}));
}

TEST(framecycle, jointshownorlongestoftherest)
{
    ASSERT_TRUE(usecontext());
    std::optional<scene> s = loadfixture(programfixture());
    ASSERT_TRUE(s);
    animfile damaged; // every animation skipped: its own lines say so
    damaged.path = "damaged";
    damaged.skipped = {{"a", 0x44, "why"}};
    const std::vector<animfile> files = {readfixture(slidefile({slide{"a", 10}, slide{"a2", 20}})),
                                         readfixture(fadefile("a", "mat1", 25), "fade"),
                                         readfixture(fadefile("z", "glass", 40), "glass"), damaged};
    dsview v;
    std::vector<std::string> warnings;
    std::vector<modelanims> anims = bindall(*s, files, true, warnings);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"no animation of glass plays on a model of this file"}));
    startview(v, std::move(*s), 0, std::move(anims));
    struct cyclecase {
        const char* name;
        int model, joint;
        int shown, cycle; // the joint animation it shows, the frames of a cycle
    };
    const cyclecase cases[] = {
        {"first joint animation", 0, 0, 0, 10},
        {"second", 0, 1, 1, 20},
        {"rest pose: the colours", 0, -1, -1, 25},
        {"past the last: rest pose", 0, 2, -1, 25},
        {"by fit", 1, 1, 1, 20},
        {"nothing else plays", 1, -1, -1, 0},
    };
    for (const cyclecase& c : cases) {
        SCOPED_TRACE(c.name);
        showmodel(v, c.model);
        EXPECT_EQ(v.joint, 0);
        v.frame = 7;
        setjoint(v, c.joint);
        EXPECT_EQ(v.joint, c.shown);
        EXPECT_EQ(v.frame, 0);
        EXPECT_EQ(framecycle(v), c.cycle);
    }
    v.anims.clear();
    EXPECT_EQ(playing(v), nullptr);
    EXPECT_EQ(framecycle(v), 0);
}

// In a file of several models only names match: an animation of another name that fits both
// models plays on neither, and its file gets its line; where fits are allowed both fit both.
TEST(bindall, severalmodelsmatchbyname)
{
    std::optional<scene> s = loadfixture(programfixture());
    ASSERT_TRUE(s);
    const std::vector<animfile> files = {readfixture(slidefile({slide{"a", 10}}), "named"),
                                         readfixture(slidefile({slide{"z", 20}}), "other")};
    std::vector<std::string> warnings;
    const std::vector<modelanims> strict = bindall(*s, files, false, warnings);
    ASSERT_EQ(strict.size(), 2u);
    ASSERT_EQ(strict[0].joints.size(), 1u);
    EXPECT_EQ(strict[0].joints[0]->name, "a");
    EXPECT_TRUE(strict[1].joints.empty());
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"no animation of other plays on a model of this file"}));
    warnings.clear();
    const std::vector<modelanims> fits = bindall(*s, files, true, warnings);
    EXPECT_EQ(fits[0].joints.size(), 2u);
    EXPECT_EQ(fits[1].joints.size(), 2u);
    EXPECT_TRUE(warnings.empty());
}

// A model whose polygons change their counts (a stream damaged at one pose only) is built
// afresh rather than refilled.
TEST(updatemesh, newcountsbuildafresh)
{
    ASSERT_TRUE(usecontext());
    std::optional<scene> s = loadfixture(programfixture());
    ASSERT_TRUE(s);
    scenemodel& m = s->models[0];
    dsmesh mesh;
    buildmesh(mesh, m);
    ASSERT_EQ(mesh.batches.size(), 3u);
    for (scenevertex& v : m.polygons[2].vertices)
        v.position += glm::vec3(1, 0, 0);
    updatemesh(mesh, m);
    ASSERT_EQ(mesh.batches.size(), 3u);
    EXPECT_FLOAT_EQ(mesh.batches[2].centre.x, 1);
    m.polygons.erase(m.polygons.begin());
    updatemesh(mesh, m);
    ASSERT_EQ(mesh.batches.size(), 2u);
    EXPECT_EQ(mesh.batches[1].polygon, 1);
    EXPECT_EQ(mesh.staging.size(), m.polygons[0].vertices.size() + m.polygons[1].vertices.size());
}

TEST(drawview, samplesskinnedframes)
{
    TAVRIK_NEED_SAMPLES();
    for (const char* name : {"phoenix", "dragon"}) {
        SCOPED_TRACE(name);
        const std::string model = samplesdir() + "/" + name + ".tavrik";
        tavrik::core::result<scene> s = loadscenefile(model);
        ASSERT_TRUE(s) << s.error().text;
        const std::vector<std::string> paths = {samplesdir() + "/" + name + ".nsbca"};
        std::vector<tavrik::core::diagnostic> errors;
        const std::vector<animfile> files = readanimfiles(paths, errors);
        EXPECT_TRUE(errors.empty());
        ASSERT_FALSE(files.empty());
        expectsequenceisfresh(*s, files, {0, 45, 90, 91, 30});
    }
}
