// The companion texture file: its candidate names and what each lookup outcome prints.
#include <gtest/gtest.h>

#include "core/companion.h"
#include "support/capture.h"

using namespace tavrik::core;

// Checks how a texture file is found beside a model and what the dump says about it. getdir and
// getbasename split the model path, and the lookup tries the base name with .nsbtx, then with
// .btx. The later tests write small files into a scratch directory, run the whole dump and compare
// its exit status, its textures and its messages. A path splits at its last backslash, or at its
// last slash if it has no backslash, and the base name ends at its last dot.
TEST(companion, candidatenames)
{
    struct namecase {
        const char* model;
        const char* dir;
        const char* base;
    };
    const namecase cases[] = {
        {"models\\robot.tavrik", "models\\", "robot"},
        {"data/robot.tavrik", "data/", "robot"},
        {"robot", "", "robot"},
        {"robot.old.tavrik", "", "robot.old"},
        {"my.dir\\robot", "my.dir\\", "robot"},
        {"a\\b/c.tavrik", "a\\", "b/c"},
        {"/abs/.hidden", "/abs/", ""},
    };
    for (const namecase& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(getdir(c.model), c.dir);
        EXPECT_EQ(getbasename(c.model), c.base);
    }
    std::string longname(600, 'x'); // no buffer limits the path
    EXPECT_EQ(getdir(longname + "/m.tavrik") + getbasename(longname + "/m.tavrik"),
              longname + "/m");
}

namespace
{

wmodel texturedmodel()
{
    wmodel m;
    m.name = "m";
    m.objs = {{"o", 1, {}, 0, 0, {}}};
    m.mats = {{"mat", 0}};
    // The names "t" and "p" must equal those in texturefile, or the "matched" lines would not
    // appear.
    m.texrefs = {{"t", 0}};
    m.palrefs = {{"p", 0}};
    m.polys = {{"poly", {}}};
    m.code = {0x04, 0, 0, 0, 0x01};
    return m;
}

bytes texturefile()
{
    wtex0 tex;
    tex.textures = {{"t", 3, 0, 0, false, {}, {}}};
    tex.palettes = {{"p", std::vector<std::uint16_t>(16, 0), -1}};
    return writebtx0(writetex0(tex));
}

bytes brokentexturefile()
{
    bytes file = texturefile();
    // The block starts at byte 20 and its size word at 24, so the block now claims only 32 bytes.
    file[24] = 0x20; // the block ends before its palette
    file[25] = 0;
    return file;
}

} // namespace

TEST(companion, lookupoutcomes)
{
    struct lookupcase {
        const char* name;
        std::vector<std::pair<const char*, bytes>> files; // beside robot.tavrik
        int status;
        bool textures;
        std::vector<std::string> tail; // the last lines before the object listing
    };
    // The model has no texture block of its own, so textures can come only from the files beside
    // it.
    const bytes model = writebmd0({writemdl0({texturedmodel()})});
    // The first file that opens decides. A .nsbtx of the wrong kind ends the lookup with status 0
    // even with a good .btx beside it, while a broken texture block in the companion gives status
    // 1.
    const lookupcase cases[] = {
        {"nsbtx",
         {{"robot.nsbtx", texturefile()}},
         0,
         true,
         {"DEBUG: converting pal 'p', palentry = 16", "tex 't' matched.", "pal 'p' matched."}},
        {"btx only",
         {{"robot.btx", texturefile()}},
         0,
         true,
         {"tex 't' matched.", "pal 'p' matched."}},
        {"neither", {}, 0, false, {"DEBUG: trying to open '@robot.btx'.", "No texture found."}},
        {"nsbtx not a texture file beside a good btx",
         {{"robot.nsbtx", model}, {"robot.btx", texturefile()}},
         0,
         false,
         {"DEBUG: trying to open '@robot.nsbtx'.", "DEBUG: file is not BTX0."}},
        {"broken texture block",
         {{"robot.nsbtx", brokentexturefile()}},
         1,
         false,
         {"ERROR readtex0"}},
    };
    for (const lookupcase& c : cases) {
        SCOPED_TRACE(c.name);
        scratchdir dir;
        std::string path = dir.write("robot.tavrik", model);
        for (const auto& [name, data] : c.files)
            dir.write(name, data);
        dumprun run = rundumpfile(path);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.t.textures.has_value(), c.textures);
        std::vector<std::string> lines = splitlines(run.out);
        // Only a successful run ends with the object line; after a failure the error is already
        // last.
        if (c.status == 0) lines.pop_back(); // the object line
        // Without this check the unsigned subtraction below would wrap for an output that is too
        // short.
        ASSERT_GE(lines.size(), c.tail.size());
        for (std::size_t i = 0; i < c.tail.size(); ++i) {
            std::string want = c.tail[i];
            // The @ stands for the scratch directory, whose path is known only at run time.
            if (std::size_t at = want.find('@'); at != std::string::npos)
                want.replace(at, 1, dir.path(""));
            EXPECT_EQ(lines[lines.size() - c.tail.size() + i], want);
        }
    }
}

TEST(companion, notriedwhenthemodelhastextures)
{
    wtex0 tex;
    // The block has no palettes, so "p" stays unmatched, and even that must not start a lookup.
    tex.textures = {{"t", 3, 0, 0, false, {}, {}}};
    scratchdir dir;
    std::string path =
        dir.write("own.tavrik", writebmd0({writemdl0({texturedmodel()}), writetex0(tex)}));
    dumprun run = rundumpfile(path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.find("trying to open"), std::string::npos);
}

TEST(companion, afterafailingtextureblock)
{
    bytes tex0 = writetex0(
        {{{"t", 3, 0, 0, false, {}, {}}}, {{"p", std::vector<std::uint16_t>(16, 0), -1}}, {}});
    // Here the size word is at byte 4, counted from the block itself. Unlike a broken companion, a
    // broken block inside the model leaves the status at 0 and the companion is still tried.
    tex0[4] = 0x20; // fails: the palette starts past the block end
    tex0[5] = 0;
    scratchdir dir;
    std::string path = dir.write("robot.tavrik", writebmd0({writemdl0({texturedmodel()}), tex0}));
    dir.write("robot.nsbtx", texturefile());
    dumprun run = rundumpfile(path);
    EXPECT_EQ(run.status, 0);
    std::size_t failed = run.out.find("ERROR readtex0\n");
    ASSERT_NE(failed, std::string::npos);
    // Searching from the error onwards proves the order: the companion is opened after the model's
    // own block has failed.
    EXPECT_NE(run.out.find("DEBUG: trying to open '" + dir.path("robot.nsbtx") + "'.\n", failed),
              std::string::npos);
    EXPECT_NE(run.out.find("tex 't' matched.\n"), std::string::npos);
}
