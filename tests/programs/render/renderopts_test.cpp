// parserenderopts: how tavrik-render reads its command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/render/renderopts.h"
#include "support/capture.h"

using namespace tavrik::programs;

namespace
{

// Runs the parser on `words` (the program name is added); "DIR" stands for an existing folder.
parseresult parse(std::vector<std::string> words, renderopts& opts, std::string& error)
{
    // Made once and kept for later calls. The folder for temporary files already exists, so "DIR"
    // names a real folder without the test creating or removing one.
    static const std::string dir = std::filesystem::temp_directory_path().string();
    std::vector<std::string> args{"tavrik-render"};
    // Only a word that is exactly "DIR" is replaced; a longer word that contains it is passed on
    // as written.
    for (std::string& w : words)
        args.push_back(w == "DIR" ? dir : w);
    std::vector<char*> argv = argvof(args);
    // The count is taken from `args`, not from `argv`, so a closing null pointer in `argv` would
    // not be counted as a word. `opts` and `error` go in as the caller left them; nothing is reset
    // here.
    return parserenderopts(static_cast<int>(args.size()), argv.data(), opts, error);
}

} // namespace

TEST(parserenderopts, defaultsmatchtheviewerstart)
{
    renderopts o;
    std::string error;
    // ASSERT rather than EXPECT: after a refused command line the fields below would say nothing
    // about the defaults.
    ASSERT_EQ(parse({"m.tavrik", "out.png"}, o, error), parseresult::run) << error;
    EXPECT_EQ(o.width, 512);
    EXPECT_EQ(o.height, 512);
    EXPECT_EQ(o.model, 0);
    EXPECT_EQ(o.rotx, 0);
    EXPECT_EQ(o.roty, 0);
    // 2.5 has an exact binary form, so comparing floats with EXPECT_EQ is sound here, as it is for
    // -30.5 in the next test.
    EXPECT_EQ(o.zoom, 2.5f);
    EXPECT_EQ(o.texturing, 1);
    EXPECT_EQ(o.colouring, 1);
    EXPECT_EQ(o.wireframe, 0);
    EXPECT_EQ(o.culling, 1);
    EXPECT_EQ(o.filtering, 0);
    EXPECT_EQ(o.polymode, 0);
    EXPECT_EQ(o.vertexmode, 0);
    EXPECT_EQ(o.showaxes, 0);
    EXPECT_FALSE(o.dump);
    EXPECT_FALSE(o.keepalpha);
    EXPECT_FALSE(o.batch);
    // The last word is the output and goes to `out`; `files` holds the model names alone.
    EXPECT_EQ(o.files, std::vector<std::string>{"m.tavrik"});
    EXPECT_EQ(o.out, "out.png");
}

TEST(parserenderopts, everyoptionsetsitscontrol)
{
    renderopts o;
    std::string error;
    // Both spellings of a value are mixed, "--rotx -30.5" and "--roty=400", and a value may itself
    // begin with a dash. Some values sit at the edge of what is accepted: zoom 0 is the smallest
    // distance, 400 degrees is allowed for --roty though --rotx stops at 360, and .PNG counts as
    // .png. Each value differs from its default, so an option that was read but not stored would
    // show.
    ASSERT_EQ(parse({"--size",      "640x480",      "--model=2", "--rotx",        "-30.5",
                     "--roty=400",  "--zoom",       "0",         "--no-textures", "--no-colours",
                     "--wireframe", "--no-culling", "--filter",  "--poly",        "3",
                     "--vertex=4",  "--axes",       "--dump",    "--keep-alpha",  "m.tavrik",
                     "OUT.PNG"},
                    o, error),
              parseresult::run)
        << error;
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    EXPECT_EQ(o.model, 2);
    EXPECT_EQ(o.rotx, -30.5f);
    EXPECT_EQ(o.roty, 400.0f);
    EXPECT_EQ(o.zoom, 0.0f);
    EXPECT_EQ(o.texturing, 0);
    EXPECT_EQ(o.colouring, 0);
    EXPECT_EQ(o.wireframe, 1);
    EXPECT_EQ(o.culling, 0);
    EXPECT_EQ(o.filtering, 1);
    // --poly and --vertex each set two fields: the mode goes from 0 to 1 and the index is stored
    // beside it, so index 0 can be told from no choice.
    EXPECT_EQ(o.polymode, 1);
    EXPECT_EQ(o.poly, 3);
    EXPECT_EQ(o.vertexmode, 1);
    EXPECT_EQ(o.vertex, 4);
    EXPECT_EQ(o.showaxes, 1);
    EXPECT_TRUE(o.dump);
    EXPECT_TRUE(o.keepalpha);
    EXPECT_EQ(o.out, "OUT.PNG");
}

// The last word decides between single and batch, not the number of models: "a.tavrik DIR" is a
// batch of one file.
TEST(parserenderopts, singleandbatch)
{
    struct batchcase {
        const char* name;
        std::vector<std::string> words;
        bool batch;
        // Model files expected, without options and the output: "a.tavrik --axes b.tavrik DIR"
        // gives 2.
        std::size_t files;
    };
    const batchcase cases[] = {
        {"one model and a png", {"a.tavrik", "a.png"}, false, 1},
        {"one model and a folder", {"a.tavrik", "DIR"}, true, 1},
        {"three models and a folder", {"a.tavrik", "b.tavrik", "c.tavrik", "DIR"}, true, 3},
        {"options between files", {"a.tavrik", "--axes", "b.tavrik", "DIR"}, true, 2},
        {"a dash name after --", {"--", "-odd.tavrik", "x.png"}, false, 1},
    };
    for (const batchcase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh options for each case, so files or flags of one case cannot count in the next.
        renderopts o;
        std::string error;
        ASSERT_EQ(parse(c.words, o, error), parseresult::run) << error;
        EXPECT_EQ(o.batch, c.batch);
        EXPECT_EQ(o.files.size(), c.files);
    }
}

// Each case breaks one rule, so the expected message does not hang on the order in which the
// parser checks them. The whole text is compared, so a reworded message must be changed here too.
TEST(parserenderopts, badcommandlines)
{
    struct badcase {
        const char* name;
        std::vector<std::string> words;
        const char* error;
    };
    // Edge cases among these: a missing value gives the message without its ", not '...'" ending;
    // "-1" after --zoom is taken as its value and refused for its range, not as an unknown option;
    // "nan" and "inf" are refused although C's number parsing accepts them; one side over 8192 is
    // enough to refuse a size; and the 20-digit index exceeds 64 bits, so it must be refused
    // rather than wrapped or clamped.
    const badcase cases[] = {
        {"only a model",
         {"a.tavrik"},
         "a model file and a picture name (or an output folder) are needed"},
        {"picture without .png",
         {"a.tavrik", "b.tavrik"},
         "the picture name must end in .png (or name an existing folder): 'b.tavrik'"},
        {"bare .png",
         {"a.tavrik", ".png"},
         "the picture name must end in .png (or name an existing folder): '.png'"},
        {"several models, no folder",
         {"a.tavrik", "b.tavrik", "c.png"},
         "with several model files the last argument must be an existing folder, and 'c.png' is "
         "none"},
        {"unknown long option",
         {"--spin", "a.tavrik", "a.png"},
         "unknown option '--spin' (tavrik-render --help lists them)"},
        {"unknown short option",
         {"-x", "a.tavrik", "a.png"},
         "unknown option '-x' (tavrik-render --help lists them)"},
        {"missing value",
         {"a.tavrik", "a.png", "--zoom"},
         "--zoom needs a camera distance of 0 or more"},
        {"negative zoom",
         {"--zoom", "-1", "a.tavrik", "a.png"},
         "--zoom needs a camera distance of 0 or more, not '-1'"},
        {"zoom not a number",
         {"--zoom=far", "a.tavrik", "a.png"},
         "--zoom needs a camera distance of 0 or more, not 'far'"},
        {"zoom nan",
         {"--zoom=nan", "a.tavrik", "a.png"},
         "--zoom needs a camera distance of 0 or more, not 'nan'"},
        {"rotx beyond 360",
         {"--rotx", "361", "a.tavrik", "a.png"},
         "--rotx needs an angle from -360 to 360 degrees, not '361'"},
        {"roty infinite",
         {"--roty", "inf", "a.tavrik", "a.png"},
         "--roty needs an angle in degrees, not 'inf'"},
        {"size zero",
         {"--size", "0", "a.tavrik", "a.png"},
         "--size needs a size of 1 to 8192 pixels, as W or WxH, not '0'"},
        {"size too wide",
         {"--size", "9000x10", "a.tavrik", "a.png"},
         "--size needs a size of 1 to 8192 pixels, as W or WxH, not '9000x10'"},
        {"size half given",
         {"--size", "64x", "a.tavrik", "a.png"},
         "--size needs a size of 1 to 8192 pixels, as W or WxH, not '64x'"},
        {"size with junk",
         {"--size", "64y64", "a.tavrik", "a.png"},
         "--size needs a size of 1 to 8192 pixels, as W or WxH, not '64y64'"},
        {"negative model",
         {"--model", "-1", "a.tavrik", "a.png"},
         "--model needs a model index of 0 or more, not '-1'"},
        {"huge poly",
         {"--poly", "99999999999999999999", "a.tavrik", "a.png"},
         "--poly needs a polygon index of 0 or more, not '99999999999999999999'"},
        {"flag with a value", {"--axes=1", "a.tavrik", "a.png"}, "--axes takes no value"},
    };
    for (const badcase& c : cases) {
        SCOPED_TRACE(c.name);
        renderopts o;
        std::string error;
        // EXPECT lets the remaining cases run after a mismatch, with the trace naming the one that
        // failed.
        EXPECT_EQ(parse(c.words, o, error), parseresult::fail);
        EXPECT_EQ(error, c.error);
    }
}

// No words at all is `usage`, distinct from `fail`. Help wins even between a model and a picture
// name that would otherwise make a valid run. Only the results are checked, so sharing `o` and
// `error` across the calls does no harm.
TEST(parserenderopts, usageandhelp)
{
    renderopts o;
    std::string error;
    EXPECT_EQ(parse({}, o, error), parseresult::usage);
    EXPECT_EQ(parse({"--help"}, o, error), parseresult::help);
    EXPECT_EQ(parse({"a.tavrik", "-h", "a.png"}, o, error), parseresult::help);
}
