// What tavrik-view saves, in-process: new numbered names written whole, and the glTF of the
// model shown, at rest whatever frame the window shows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "core/readpng.h"
#include "ds/anim/readanim.h"
#include "ds/scene/loadscene.h"
#include "gl/ds/play.h"
#include "programs/view/savefiles.h"
#include "support/capture.h"
#include "support/dsfixture.h"
#include "support/picture.h"
#include "support/readback.h"

using namespace tavrik;
using namespace tavrik::programs;

namespace
{

std::vector<std::string> namesin(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Each save takes the first free number, past names taken by other files, leaves no temporary
// file, and gets the permissions the umask leaves; a folder that cannot be written says why.
TEST(savenew, firstfreenumberwrittenwhole)
{
    scratchdir dir;
    const std::string folder = dir.path("");
    dir.write("x-2.png", {9});
    const std::vector<std::uint8_t> one = {1, 2, 3}, two = {4, 5};
    core::result<std::string> a = savenew(folder, "x", ".png", one);
    ASSERT_TRUE(a) << a.error().text;
    EXPECT_EQ(*a, dir.path("x-1.png"));
    core::result<std::string> b = savenew(folder, "x", ".png", two);
    ASSERT_TRUE(b) << b.error().text;
    EXPECT_EQ(*b, dir.path("x-3.png"));
    EXPECT_EQ(readtextfile(*a), "\x01\x02\x03");
    EXPECT_EQ(readtextfile(*b), "\x04\x05");
    EXPECT_EQ(readtextfile(dir.path("x-2.png")), "\x09");
    EXPECT_EQ(namesin(folder), (std::vector<std::string>{"x-1.png", "x-2.png", "x-3.png"}));
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st {
    };
    ASSERT_EQ(stat(a->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    core::result<std::string> none = savenew(dir.path("missing"), "x", ".png", one);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text,
              "cannot write " + dir.path("missing/x-1.png") + ": No such file or directory");
}

// A texture saved reads back texel for texel, its clear half kept clear.
TEST(savepng, texturereadsbackwhole)
{
    fixturemodel m;
    m.lists = {quadlist(quad{})};
    tavrik::core::result<ds::scene> s =
        ds::loadscenebytes(fixturefile({m}, halves(red, clearred)), std::nullopt);
    ASSERT_TRUE(s) << s.error().text;
    ASSERT_EQ(s->textures.size(), 1u);
    const core::image& img = s->textures[0].img;
    ASSERT_EQ(img.texels[7].a, 0);
    scratchdir dir;
    core::result<std::string> name = savepng(dir.path(""), "t", img);
    ASSERT_TRUE(name) << name.error().text;
    const std::string png = readtextfile(*name);
    core::result<core::image> back = core::readpngbytes(
        std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(back->width, img.width);
    EXPECT_EQ(back->height, img.height);
    EXPECT_TRUE(back->texels == img.texels);
}

// The export of a model that the window shows at a frame of its animations, its materials
// changed by them, is the export of the model as loaded, with its joint animation; the
// animations stopped in the panel are left out.
TEST(exportmodel, atrestwithwhatplays)
{
    core::result<ds::animfile> slides = ds::readanimfile(slidefile({slide{"a", 90}}));
    ASSERT_TRUE(slides) << slides.error().text;
    core::result<ds::animfile> fade = ds::readanimfile(fadefile("a", "mat1", 90));
    ASSERT_TRUE(fade) << fade.error().text;
    const std::vector<ds::animfile> files = {*slides, *fade};
    tavrik::core::result<ds::scene> loaded = ds::loadscenebytes(programfixture(), std::nullopt);
    ASSERT_TRUE(loaded) << loaded.error().text;
    ds::scene rest = *loaded, shown = *loaded;
    std::vector<std::string> warnings;
    const std::vector<ds::modelanims> restanims = ds::bindall(rest, files, true, warnings);
    const std::vector<ds::modelanims> shownanims = ds::bindall(shown, files, true, warnings);
    ASSERT_EQ(shownanims[0].joints.size(), 1u);
    ds::showframe(shown, shown.models[0], shownanims[0], 0, 40, glm::mat4(1.0f));
    ASSERT_NE(shown.models[0].materials[1].alpha, rest.models[0].materials[1].alpha);

    core::result<ds::gltfdocument> want = exportmodel(rest, 0, &restanims[0], warnings);
    ASSERT_TRUE(want) << want.error().text;
    core::result<ds::gltfdocument> got = exportmodel(shown, 0, &shownanims[0], warnings);
    ASSERT_TRUE(got) << got.error().text;
    EXPECT_EQ(glbbytes(*got), glbbytes(*want));
    std::optional<tinygltf::Model> g = readglb(glbbytes(*got));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->scenes.size(), 1u);
    ASSERT_EQ(g->animations.size(), 1u);
    EXPECT_EQ(g->animations[0].name, "a");

    // the joint animation stopped: the fade plays on alone
    ds::modelanims stopped = shownanims[0];
    stopped.joints.clear();
    core::result<ds::gltfdocument> fading = exportmodel(shown, 0, &stopped, warnings);
    ASSERT_TRUE(fading) << fading.error().text;
    EXPECT_EQ(fading->animations, 1);
    stopped.colours.clear();
    core::result<ds::gltfdocument> still = exportmodel(shown, 0, &stopped, warnings);
    ASSERT_TRUE(still) << still.error().text;
    EXPECT_EQ(still->animations, 0);
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(exportmodel(shown, 2, nullptr, warnings));
}
