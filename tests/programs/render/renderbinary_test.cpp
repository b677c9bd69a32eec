// The built tavrik-render on the example, the samples, broken input and in batch use.
#include <gtest/gtest.h>

#include <filesystem>

#include "runrender.h"
#include "support/capture.h"
#include "support/samples.h"

using namespace tavrik::core;

namespace
{

// This model comes with the source tree, so the tests that use it alone run without the samples.
const std::string example = TAVRIK_SOURCE "/examples/example.tavrik";

bool exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

} // namespace

// With no options the picture is 512x512 and opaque, and a successful run prints nothing on either
// stream.
TEST(tavrikrender, examplepicture)
{
    scratchdir dir;
    childrun r = runrender({example, dir.path("house.png")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    std::optional<picture> p = readpicture(dir.path("house.png"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 512);
    EXPECT_EQ(p->height, 512);
    EXPECT_EQ(p->at(0, 0), cleargrey);
    EXPECT_EQ(p->at(511, 511), cleargrey);
    // A floor against an empty picture: 1000 of the 262144 pixels must differ from the background.
    EXPECT_GT(drawnpixels(*p), 1000u);
    // ASSERT ends the test at the first bad pixel, where EXPECT could print a message for each of
    // them.
    for (const rgba& c : p->pixels)
        ASSERT_EQ(c.a, 255) << "the window's picture has no alpha";
}

// The sides differ, so a swap of width and height would show. The pixel at 48,32 is the middle of
// 96x64.
TEST(tavrikrender, sizeandalpha)
{
    scratchdir dir;
    childrun r = runrender({"--size", "96x64", "--keep-alpha", example, dir.path("a.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::optional<picture> p = readpicture(dir.path("a.png"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 96);
    EXPECT_EQ(p->height, 64);
    EXPECT_EQ(p->at(0, 0), (rgba{51, 51, 51, 0})); // the clear colour's alpha is 0
    EXPECT_EQ(p->at(48, 32).a, 255);               // the house covers the middle
}

// Each switch changes the picture of the example, the way its key changes the window.
TEST(tavrikrender, switcheschangethepicture)
{
    scratchdir dir;
    ASSERT_EQ(runrender({"--size", "128", example, dir.path("plain.png")}).status, 0);
    std::optional<picture> plain = readpicture(dir.path("plain.png"));
    ASSERT_TRUE(plain);
    // Values are given both ways, as a word of their own (--rotx 40) and joined with a sign
    // (--roty=90), so both forms are covered.
    const std::vector<std::vector<std::string>> switches = {
        {"--no-textures"}, {"--no-colours"}, {"--wireframe"}, {"--axes"},
        {"--poly", "1"},   {"--rotx", "40"}, {"--roty=90"},   {"--zoom", "4"}};
    // Each switch is tried alone against the plain picture. The rounds write over the same
    // changed.png, so the status is asserted before reading: a failed run must not leave the last
    // round's picture to be compared.
    for (const std::vector<std::string>& s : switches) {
        SCOPED_TRACE(s[0]);
        std::vector<std::string> args{"--size", "128"};
        args.insert(args.end(), s.begin(), s.end());
        args.push_back(example);
        args.push_back(dir.path("changed.png"));
        childrun r = runrender(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::optional<picture> changed = readpicture(dir.path("changed.png"));
        ASSERT_TRUE(changed);
        EXPECT_NE(changed->pixels, plain->pixels);
        // The corner must stay background: a switch may change the model's look but not fill the
        // whole picture.
        EXPECT_EQ(changed->at(0, 0), cleargrey);
    }
}

// Standard output stays empty even with --dump. The expected text comes from a run of tavrik
// itself, so this test follows changes to the dump.
TEST(tavrikrender, dumpgoestostandarderror)
{
    scratchdir dir;
    childrun r = runrender({"--dump", example, dir.path("a.png")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    dumprun tavrik = rundumpfile(example);
    ASSERT_EQ(tavrik.status, 0);
    // the dump of tavrik itself, then the texture pass
    EXPECT_EQ(r.err.substr(0, tavrik.out.size()), tavrik.out);
    EXPECT_NE(r.err.find("poly 0 'walls': matid = 0, texname = 'brick', palname = 'brick_pl'\n"),
              std::string::npos);
}

// Both runs print the same help on standard output; only the status tells a call without
// arguments, 1, from a request for help, 0.
TEST(tavrikrender, usageandhelp)
{
    childrun none = runrender({});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out.rfind("tavrik-render: draws what the tavrik viewer shows", 0), 0u);
    childrun help = runrender({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, none.out);
    EXPECT_EQ(help.err, "");
}

TEST(tavrikrender, failuresendwithonelineandstatusone)
{
    scratchdir dir;
    std::string junk =
        dir.write("junk.tavrik", bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'});
    std::string png = dir.path("out.png");
    // env holds variables set for that row's run alone. line leaves out the program's name and the
    // newline, which the check below adds.
    struct failcase {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string line;
    };
    // Models and polygons count from 0: with 1 model, number 1 is the first refused, and with 5
    // polygons, number 5. The EGL row points the vendor list at a file that does not exist, so no
    // driver is found whatever the machine has.
    const failcase cases[] = {
        {"missing file",
         {dir.path("none.tavrik"), png},
         {},
         dir.path("none.tavrik") + ": cannot be read: Open file '" + dir.path("none.tavrik") +
             "' error."},
        {"not a model file", {junk, png}, {}, junk + ": cannot be read: file is not BMD0."},
        {"a folder as model",
         {dir.path(""), png},
         {},
         dir.path("") + ": cannot be read: Open file '" + dir.path("") + "' error."},
        {"bad option value",
         {"--zoom", "-2", example, png},
         {},
         "--zoom needs a camera distance of 0 or more, not '-2'"},
        {"no such model",
         {"--model", "1", example, png},
         {},
         example + ": has 1 model, so no model 1"},
        {"no such polygon",
         {"--poly", "5", example, png},
         {},
         example + ": model 0 has 5 polygons, so no polygon 5"},
        {"no EGL display",
         {example, png},
         {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json"},
         example + ": no EGL display (Mesa's surfaceless platform is needed)"},
        {"unwritable picture",
         {example, dir.path("none/out.png")},
         {},
         example + ": cannot write " + dir.path("none/out.png") + ": No such file or directory"},
    };
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.name);
        childrun r = runrender(c.args, ".", c.env);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tavrik-render: " + c.line + "\n");
        EXPECT_FALSE(exists(png));
    }
}

TEST(tavrikrender, batchgoesonpastabadfile)
{
    scratchdir dir;
    // Four bytes, just the first magic: enough to pass the check that refuses junk with "file is
    // not BMD0", so reading fails at the next one instead.
    std::string junk = dir.write("junk.tavrik", bytes{'B', 'M', 'D', '0'});
    std::filesystem::create_directory(dir.path("out"));
    // The copy needs another name, since a batch names each picture after its model file; two
    // files called example would both want example.png.
    std::filesystem::copy_file(example, dir.path("house.tavrik"));
    // The bad file stands in the middle, so the third picture proves that the batch went on. One
    // failure is enough for status 1.
    childrun r = runrender({example, junk, dir.path("house.tavrik"), dir.path("out")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::string out = dir.path("out") + "/";
    EXPECT_EQ(r.err, "tavrik-render: [1/3] " + example + " -> " + out + "example.png\n" +
                         "tavrik-render: [2/3] " + junk +
                         ": FAILED: cannot be read: magic2 not found.\n" + "tavrik-render: [3/3] " +
                         dir.path("house.tavrik") + " -> " + out + "house.png\n" +
                         "tavrik-render: 1 of 3 files failed\n");
    EXPECT_TRUE(readpicture(out + "example.png"));
    EXPECT_TRUE(readpicture(out + "house.png"));
    EXPECT_FALSE(exists(out + "junk.png"));
}

// Two different models with the same file name lead to one picture name in the target folder. The
// first keeps it and the second fails, rather than replacing a picture drawn in the same run.
TEST(tavrikrender, batchrefusestooverwriteitsownpicture)
{
    scratchdir dir;
    std::filesystem::create_directory(dir.path("a"));
    std::filesystem::copy_file(example, dir.path("a/example.tavrik"));
    childrun r = runrender({example, dir.path("a/example.tavrik"), dir.path("")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("[2/2] " + dir.path("a/example.tavrik") + ": FAILED: its picture " +
                         dir.path("example.png") + " was already written for an earlier file\n"),
              std::string::npos)
        << r.err;
}

// A model file whose name ends in .png must not be replaced by its own picture.
TEST(tavrikrender, nevertakesthemodelfileforthepicture)
{
    scratchdir dir;
    // In the batch below the picture's name is the model's stem plus .png, so house.png leads back
    // to itself without being named as the output.
    const std::string model = dir.path("house.png");
    std::filesystem::copy_file(example, model);
    const std::string refused =
        ": its picture " + model + " would overwrite the model file itself\n";
    childrun single = runrender({model, model});
    EXPECT_EQ(single.status, 1);
    EXPECT_EQ(single.err, "tavrik-render: " + model + refused);
    childrun batch = runrender({model, dir.path("")});
    EXPECT_EQ(batch.status, 1);
    EXPECT_EQ(batch.err, "tavrik-render: [1/1] " + model + ": FAILED" + refused +
                             "tavrik-render: 1 of 1 files failed\n");
    // Checked after both runs: the model still has the size of the file it was copied from.
    EXPECT_EQ(std::filesystem::file_size(model), std::filesystem::file_size(example));
}

// An unknown render command makes tavrik wait for a key; tavrik-render must not, even when
// its standard input is open and nobody types.
TEST(tavrikrender, neverwaitsonstandardinput)
{
    wmodel m;
    m.name = "a";
    wobject o;
    o.name = "o";
    m.objs = {o};
    // One unknown command is all the code this model has. Reading it must end like any other
    // broken file, with one line and status 1.
    m.code = {0x05};
    scratchdir dir;
    std::string path = dir.write("bad.tavrik", writebmd0({writemdl0({m})}));
    childrun r = runrender({path, dir.path("bad.png")}, ".", {}, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavrik-render: " + path + ": cannot be read: ERROR readmdl0\n");
}

TEST(tavrikrender, everysample)
{
    TAVRIK_NEED_SAMPLES();
    scratchdir dir;
    std::vector<std::string> args{"--zoom", "30"}; // far enough to show each whole;
    // Bare names are enough because the run takes place in the samples folder; the pictures go to
    // the scratch folder, given last.
    for (const std::string& name : samplenames())
        args.push_back(name + ".tavrik");
    args.push_back(dir.path(""));
    childrun r = runrender(args, samplesdir());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    for (const std::string& name : samplenames()) {
        SCOPED_TRACE(name);
        std::optional<picture> p = readpicture(dir.path(name + ".png"));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->width, 512);
        // the model shows whole against the background (the dragon reaches the top corners,
        // phoenix's sky spheres the bottom right one)
        const std::size_t drawn = drawnpixels(*p);
        EXPECT_GT(drawn, 20u);
        // More than a twentieth of the picture must stay background, at 512x512 more than 13107
        // pixels. A model that fills the view fails here, an almost empty picture at the check
        // above.
        EXPECT_GT(p->pixels.size() - drawn, p->pixels.size() / 20);
    }
}

// A batch draws every file in one context; each picture must still equal the one the file
// gets in a context of its own, whatever the files before it left behind.
TEST(tavrikrender, batchpicturesequalsinglepictures)
{
    TAVRIK_NEED_SAMPLES();
    scratchdir dir;
    // Two folders, because both ways of drawing give a file's picture the same name.
    std::filesystem::create_directory(dir.path("batch"));
    std::filesystem::create_directory(dir.path("single"));
    std::vector<std::string> files;
    for (const std::string& name : samplenames())
        files.push_back(samplesdir() + "/" + name + ".tavrik");
    files.push_back(example);
    // The second set turns on filtering and the axes and turns off culling, so the comparison also
    // covers drawing state that the defaults do not use.
    for (const std::vector<std::string>& opts :
         {std::vector<std::string>{},
          std::vector<std::string>{"--filter", "--no-culling", "--axes"}}) {
        SCOPED_TRACE(opts.empty() ? "defaults" : opts[0]);
        std::vector<std::string> args = opts;
        args.push_back("--size=128");
        std::vector<std::string> batch = args;
        // The batch takes the files from last to first, so the example is drawn first and each
        // later file follows others in the shared context.
        batch.insert(batch.end(), files.rbegin(), files.rend());
        batch.push_back(dir.path("batch"));
        // Status 0 means that no file of the batch failed. It must be asserted, as the second
        // round writes over the first round's pictures and old ones could otherwise be compared.
        ASSERT_EQ(runrender(batch).status, 0);
        for (const std::string& f : files) {
            SCOPED_TRACE(f);
            // The name a batch gives the picture, rebuilt here: example.tavrik gives example.png.
            std::string name = std::filesystem::path(f).stem().string() + ".png";
            std::vector<std::string> single = args;
            single.push_back(f);
            single.push_back(dir.path("single/" + name));
            ASSERT_EQ(runrender(single).status, 0);
            std::optional<picture> a = readpicture(dir.path("batch/" + name));
            std::optional<picture> b = readpicture(dir.path("single/" + name));
            ASSERT_TRUE(a && b);
            // The comparison is made inside EXPECT_TRUE, so a mismatch reports false and not the
            // contents of two pixel lists.
            EXPECT_TRUE(a->pixels == b->pixels);
        }
    }
}
