// The built tavrik-gltf: its arguments, output names and forms, the lines it prints, batch
// use, refusals and damaged files.
#include <gtest/gtest.h>

#include <filesystem>

#include "displaylist.h"
#include "readback.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "writer.h"

namespace
{

namespace fs = std::filesystem;

// Runs the exporter as a child process inside a scratch folder, so that the short relative names
// given to it are also the names expected in its messages. boxmodel() describes a minimal model
// with one node, material and polygon, and modelfile() turns such models into file bytes. Each
// test writes those bytes, runs the program and compares status, standard output and standard
// error, mostly as exact text. Successful exports are also read back with readgltffile(), so a
// file that merely exists is not enough.
childrun rungltf(const std::vector<std::string>& args, const std::string& dir)
{
    return runchild(TAVRIK_GLTF, args, dir);
}

wmodel boxmodel(const std::string& name)
{
    wmodel m;
    m.name = name;
    m.objs = {wobject{"node", 0, {}, 0, 0, wordbytes({0x10000007})}}; // no T, R or S
    m.mats = {wmaterial{"mat", 0}};
    m.polys = {wpolygon{"poly", packcommands({gbegin(0), gvertex(0, 0, 0), gvertex(1, 0, 0),
                                              gvertex(0, 1, 0), gend()})}};
    // One draw of the single polygon, which gives the one mesh per model in the expected lines.
    // The damaged-file test replaces this list, so keep the two in step.
    m.code = {0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x01};
    return m;
}

// The models keep their order in the file, so --model N picks element N of the vector.
bytes modelfile(std::vector<wmodel> models)
{
    return writebmd0({writemdl0(models)});
}

} // namespace

TEST(tavrikgltf, arguments)
{
    scratchdir dir;
    dir.write("m.tavrik", modelfile({boxmodel("box")}));
    childrun help = rungltf({"--help"}, dir.path(""));
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("tavrik-gltf [options] MODEL [OUT]"), std::string::npos);
    struct badcase {
        std::vector<std::string> args;
        std::string error;
    };
    // An empty error text means the wording is left open; status 1, no standard output and exactly
    // one error line are still required.
    const badcase bad[] = {
        {{}, "tavrik-gltf: no model file given (tavrik-gltf --help shows the usage)\n"},
        {{"m.tavrik", "out.txt"},
         "tavrik-gltf: the output out.txt must end in .glb or .gltf, or be an existing folder\n"},
        {{"m.tavrik", "m.tavrik", "x.glb"},
         "tavrik-gltf: with several model files the last argument must be an existing folder\n"},
        {{"--scale", "0", "m.tavrik"}, ""},
        {{"--model", "-1", "m.tavrik"}, ""},
        {{"--frobnicate", "m.tavrik"}, ""},
    };
    for (const badcase& c : bad) {
        // The first case has no arguments, so args[0] must not be touched there.
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
        childrun r = rungltf(c.args, dir.path(""));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        if (!c.error.empty()) {
            EXPECT_EQ(r.err, c.error);
        }
        EXPECT_EQ(splitlines(r.err).size(), 1u) << r.err;
    }
}

TEST(tavrikgltf, outputs)
{
    scratchdir dir;
    fs::create_directories(dir.path("sub"));
    dir.write("sub/m.tavrik", modelfile({boxmodel("box"), boxmodel("two")}));
    struct outcase {
        std::vector<std::string> args;
        std::string line;               // standard output
        std::vector<std::string> files; // written
    };
    // Without OUT the result lands in the working folder, not beside the model in sub/. The .gltf
    // form brings a .bin with it, and an upper-case .GLB is accepted and kept as typed. The cases
    // share one folder, so their output names must differ for the existence checks to mean
    // anything.
    const outcase cases[] = {
        {{"sub/m.tavrik"}, "m.glb: 2 models, 2 meshes, 0 textures\n", {"m.glb"}},
        {{"sub/m.tavrik", "sub/x.gltf"},
         "sub/x.gltf: 2 models, 2 meshes, 0 textures\n",
         {"sub/x.gltf", "sub/x.bin"}},
        {{"--model", "1", "--scale", "2", "sub/m.tavrik", "y.GLB"},
         "y.GLB: 1 models, 1 meshes, 0 textures\n",
         {"y.GLB"}},
    };
    for (const outcase& c : cases) {
        SCOPED_TRACE(c.line);
        childrun r = rungltf(c.args, dir.path(""));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.line);
        EXPECT_EQ(r.err, "");
        for (const std::string& f : c.files)
            EXPECT_TRUE(fs::exists(dir.path(f))) << f;
        // The first name listed is the main file; the .bin is only checked for existence.
        EXPECT_TRUE(readgltffile(dir.path(c.files[0])));
    }
    // Two models are numbered 0 and 1, so 2 is the first number out of range.
    childrun none = rungltf({"--model", "2", "sub/m.tavrik", "z.glb"}, dir.path(""));
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "tavrik-gltf: sub/m.tavrik: it has no model 2\n");
}

TEST(tavrikgltf, refusestooverwritethemodel)
{
    scratchdir dir;
    // The model is deliberately named .glb: with no OUT, the derived output name is then the
    // model's own.
    dir.write("m.glb", modelfile({boxmodel("box")}));
    const bytes before = modelfile({boxmodel("box")});
    // The second form spells the same file differently, so comparing the two names as text would
    // not catch it. In both forms the last argument equals the output name the message quotes.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"m.glb"}, {"m.glb", "./m.glb"}}) {
        childrun r = rungltf(args, dir.path(""));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "tavrik-gltf: m.glb: the output " + args.back() + " is the model file itself\n");
    }
    // Both refusals must leave the model byte for byte as it was written.
    EXPECT_EQ(readtextfile(dir.path("m.glb")), std::string(before.begin(), before.end()));
}

TEST(tavrikgltf, damagedfiles)
{
    scratchdir dir;
    dir.write("junk.tavrik", bytes(100, 0x41));
    childrun junk = rungltf({"junk.tavrik"}, dir.path(""));
    EXPECT_EQ(junk.status, 1);
    EXPECT_EQ(junk.out, "");
    EXPECT_EQ(junk.err,
              "tavrik-gltf: junk.tavrik: not a model file (it does not start with BMD0)\n");
    EXPECT_FALSE(fs::exists(dir.path("junk.glb")));

    // an unknown code after the draw: what was built is written, with one warning
    wmodel m = boxmodel("box");
    // The same list as in boxmodel() with 0x1F put in after the draw, so the polygon is already
    // built when reading stops.
    m.code = {0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x1F, 0x01};
    dir.write("cut.tavrik", modelfile({m}));
    childrun cut = rungltf({"cut.tavrik"}, dir.path(""));
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.out, "cut.glb: 1 models, 1 meshes, 0 textures\n");
    ASSERT_EQ(splitlines(cut.err).size(), 1u) << cut.err;
    // rfind() with position 0 tests for a prefix; the offset that follows is left unchecked.
    EXPECT_EQ(
        cut.err.rfind("tavrik-gltf: cut.tavrik: warning: model 0 'box': damaged at byte 0x", 0), 0u)
        << cut.err;
    EXPECT_NE(cut.err.find("render command stream: unknown code 1f"), std::string::npos);
    EXPECT_TRUE(readgltffile(dir.path("cut.glb")));
}

TEST(tavrikgltf, batch)
{
    scratchdir dir;
    fs::create_directories(dir.path("out"));
    dir.write("a.tavrik", modelfile({boxmodel("a")}));
    dir.write("b.tavrik", bytes(10, 0));
    fs::create_directories(dir.path("other"));
    dir.write("other/a.tavrik", modelfile({boxmodel("a")}));
    dir.write("c.tavrik", modelfile({boxmodel("c")}));
    // Both a.tavrik files map to out/a.glb, so the later one fails on its output name although its
    // content is sound. c.tavrik comes last to show that failures do not stop the batch.
    childrun r =
        rungltf({"a.tavrik", "b.tavrik", "other/a.tavrik", "c.tavrik", "out"}, dir.path(""));
    // Two failures among four files are enough for status 1, even though the other two were
    // written.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "out/a.glb: 1 models, 1 meshes, 0 textures\n"
                     "out/c.glb: 1 models, 1 meshes, 0 textures\n");
    EXPECT_EQ(r.err, "tavrik-gltf: [1/4] a.tavrik -> out/a.glb\n"
                     "tavrik-gltf: [2/4] b.tavrik: FAILED: not a model file (it does not start "
                     "with BMD0)\n"
                     "tavrik-gltf: [3/4] other/a.tavrik: FAILED: its output out/a.glb was already "
                     "written for an earlier file\n"
                     "tavrik-gltf: [4/4] c.tavrik -> out/c.glb\n"
                     "tavrik-gltf: 2 of 4 files failed\n");
    EXPECT_TRUE(readgltffile(dir.path("out/a.glb")));
    EXPECT_TRUE(readgltffile(dir.path("out/c.glb")));
}
