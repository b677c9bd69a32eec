// Tests of the tavrik-textures program, run as a real process: usage, failures, file
// names that stay inside OUTDIR, and the PNGs it writes for a sample.
#include "programs/textures/exporttextures.h"
#include "support/childprocess.h"
#include "support/picture.h"
#include "support/samples.h"
#include "writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace tavrik::programs;
using namespace tavrik::core;

namespace
{

namespace fs = std::filesystem;

// Runs tavrik-textures with `args` in `dir`, standard input from /dev/null.
childrun run(const fs::path& dir, const std::vector<std::string>& args)
{
    // The program runs with dir as its working directory, so relative arguments such as "out" land
    // in the scratch directory and come back in its messages just as they were given.
    return runchild(TAVRIK_TEXTURES, args, dir.string());
}

// Gives each test an empty directory of its own and removes it afterwards, whether or not the test
// passed.
class tavriktextures : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id and the test's name together keep test processes running at the same time
        // out of each other's files.
        dir = fs::temp_directory_path() /
              ("tavrik-textures-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have left the directory behind if it was killed
        // before TearDown; remove_all does not fail when there is nothing to remove.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(tavriktextures, usage)
{
    childrun none = run(dir, {});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("usage:   tavrik-textures MODEL OUTDIR\n"), std::string::npos);

    childrun help = run(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    // The usage text is the same both ways: asked for, it goes to standard output with status 0;
    // after a wrong call, to standard error with status 1.
    EXPECT_EQ(help.out, none.err);
    EXPECT_EQ(help.err, "");

    EXPECT_EQ(run(dir, {"onlyone"}).status, 1);
    EXPECT_EQ(run(dir, {"a", "b", "c"}).status, 1);
}

TEST_F(tavriktextures, failures)
{
    // Each stream is a temporary, closed at the end of its statement, so the contents are on disk
    // before the program starts.
    std::ofstream(dir / "junk.tavrik") << "this is not a model file";
    std::ofstream(dir / "afile") << "x";
    struct failcase {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    const failcase cases[] = {
        {"missing model",
         {"nothere.tavrik", "out"},
         "tavrik-textures: cannot open 'nothere.tavrik': No such file or directory\n"},
        {"a directory", {".", "out"}, "tavrik-textures: cannot open '.': it is a directory\n"},
        {"not a model",
         {"junk.tavrik", "out"},
         "tavrik-textures: cannot read 'junk.tavrik': it is damaged or not a model file (tavrik "
         "shows where reading stops)\n"},
    };
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.name);
        childrun r = run(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message);
    }
    // Every case above names "out" as OUTDIR, so this checks that a model that cannot be read
    // leaves no directory behind.
    EXPECT_FALSE(fs::exists(dir / "out"));

    // The failures below come after the model is read, so they need a good one. Without the
    // samples the test returns instead of skipping, and the checks above still count.
    if (samplesdir().empty()) return;
    const fs::path samples = samplesdir();
    childrun blocked = run(dir, {(samples / "ball.tavrik").string(), "afile"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(
        blocked.err,
        "tavrik-textures: cannot make the directory 'afile': a file of that name is in the way\n");
    // A directory standing where the first image should go makes the write fail even for root,
    // which file permissions would not. As it is the first image, no line about a written one
    // comes before the error.
    fs::create_directories(dir / "out" / "m0_mat0_tt_ball_in.png");
    childrun unwritable = run(dir, {(samples / "ball.tavrik").string(), "out"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.out, "");
    EXPECT_EQ(unwritable.err,
              "tavrik-textures: cannot write 'out/m0_mat0_tt_ball_in.png': Is a directory\n");
}

TEST(texturefilename, staysinoutdir)
{
    struct namecase {
        const char* texname;
        const char* file;
    };
    // Separators, the space, the colon, the star, the control byte and the byte above ASCII each
    // become one underscore, so "d*" and the two bytes after it give "d___". Dots stay, being
    // harmless without a slash. An empty name drops its underscore too.
    const namecase cases[] = {
        {"tt_ball_in", "m0_mat3_tt_ball_in.png"},
        {"../../etc/x", "m0_mat3_.._.._etc_x.png"},
        {"a b\\c:d*\x01\xe9", "m0_mat3_a_b_c_d___.png"},
        {"", "m0_mat3.png"},
    };
    for (const namecase& c : cases) {
        SCOPED_TRACE(c.texname);
        std::string name = texturefilename(0, 3, c.texname);
        EXPECT_EQ(name, c.file);
        // filename() returns the whole string only when it holds no separator, so this fails for a
        // name that would lead into another directory.
        EXPECT_EQ(fs::path(name).filename().string(), name);
    }
    // The first number is the model and the second the material, written without padding.
    EXPECT_EQ(texturefilename(12, 0, "x"), "m12_mat0_x.png");
}

// The sample's images as the program writes them equal the images expected of it.
TEST_F(tavriktextures, writessample)
{
    TAVRIK_NEED_SAMPLES();
    const fs::path samples = samplesdir();
    childrun r = run(dir, {(samples / "ball.tavrik").string(), "out"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "out/m0_mat0_tt_ball_in.png 32x32 16-Color\n"
                     "out/m0_mat1_tt_ball_w.png 64x128 16-Color\n"
                     "out/m0_mat2_tt_bl_hl2.png 32x32 A5I3\n"
                     "out/m0_mat3_tt_kankyou_r.png 128x128 4-Color\n");
    const char* written[] = {"m0_mat0_tt_ball_in.png", "m0_mat1_tt_ball_w.png",
                             "m0_mat2_tt_bl_hl2.png", "m0_mat3_tt_kankyou_r.png"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(written[k]);
        std::optional<picture> got = readpicture((dir / "out" / written[k]).string());
        // The expected images are named by material number alone, such as m0_mat2.png, while the
        // written names carry the texture's name as well.
        std::optional<picture> expect = readpicture(
            (samples / "textures" / "ball" / ("m0_mat" + std::to_string(k) + ".png")).string());
        ASSERT_TRUE(got && expect);
        EXPECT_EQ(got->width, expect->width);
        EXPECT_EQ(got->height, expect->height);
        EXPECT_TRUE(got->pixels == expect->pixels);
    }
}

// A model file whose texture name holds path separators: its image is written inside
// OUTDIR all the same, mirrored, and the direct texture beside it needs no palette.
TEST_F(tavriktextures, fixture)
{
    wmodel m;
    m.name = "box";
    m.objs.resize(1);
    m.objs[0].name = "root";
    m.mats = {{"front", 7}, {"back", 0}};
    m.texrefs = {{"../up/x", 0}, {"q", 1}};
    // Only material 0 gets a palette; material 1 has the direct texture, which must be exported
    // without one.
    m.palrefs = {{"p", 0}};
    m.code = {0x01};
    wtex0 tex;
    // Both textures are 8x8. The first has 4 bits per texel, so 32 bytes make 64 texels, and 0x21
    // read low half first gives the indices 1, 2, 1, 2 along a row. The second has 16 bits per
    // texel, so its 128 bytes make 64 texels of 0xFCFC.
    tex.textures = {{"../up/x", 3, 0, 0, false, bytes(32, 0x21), {}},
                    {"q", 7, 0, 0, false, bytes(128, 0xFC), {}}};
    tex.palettes = {{"p", {0x001F, 0x03E0, 0x7C00}, -1}};
    ASSERT_TRUE(
        writefile((dir / "box.tavrik").string(), writebmd0({writemdl0({m}), writetex0(tex)})));

    childrun r = run(dir, {"box.tavrik", "out"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "out/m0_mat0_.._up_x.png 16x8 16-Color\nout/m0_mat1_q.png 8x8 Direct Texture\n");

    std::optional<picture> front = readpicture((dir / "out" / "m0_mat0_.._up_x.png").string());
    ASSERT_TRUE(front);
    ASSERT_EQ(front->pixels.size(), 128u);
    // Palette entries 1 and 2. A five-bit channel is widened by multiplying by 8, so a full 31
    // becomes 248, not 255.
    const rgba green{0, 248, 0, 255}, blue{0, 0, 248, 255};
    // The right half mirrors the left: even columns are green up to x = 7, odd ones from x = 8 on.
    // Columns 7 and 8 are therefore both blue, which a plain repeat would not give.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(front->pixels[std::size_t(x)], (x % 2 == 0) == (x < 8) ? green : blue) << x;
    std::optional<picture> back = readpicture((dir / "out" / "m0_mat1_q.png").string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels[0],
              (rgba{224, 56, 248, 255})); // 0xFCFC: red 28, green 7, blue 31, alpha bit

    // The whole scratch directory is listed, not just "out", so an image that followed "../up/x"
    // out of OUTDIR would turn up as an extra entry. Sorting is needed because directory iteration
    // has no fixed order.
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path().lexically_relative(dir).string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"box.tavrik", "out/m0_mat0_.._up_x.png",
                                               "out/m0_mat1_q.png"}));
}

} // namespace
