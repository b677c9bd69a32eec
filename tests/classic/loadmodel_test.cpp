// The stages before the viewer as main runs them: open failures, the listing, the example.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "core/filebytes.h"
#include "example.h"
#include "support/capture.h"
#include "support/childprocess.h"

using namespace tavrik::core;
using namespace tavrik::classic;

namespace
{

// x is in 1/4096 units: 4096 lists as 1.0 and -6144 as -1.5. The command 0x06 gives object 1 the
// parent 7, so the listing shows "[parent 07]" for the second object while the first keeps 0.
wmodel twoobjects(const char* name, std::int32_t x)
{
    wmodel m;
    m.name = name;
    m.objs = {{"first", 0, {x, -2048, 0}, 0, 0, {}}, {"second", 1, {}, 0, 0, {}}};
    m.mats = {{"mat", 0}};
    m.polys = {{"poly", {}}};
    m.code = {0x06, 1, 7, 0, 0x01};
    return m;
}

} // namespace

TEST(loadmodelfile, cannotopen)
{
    scratchdir dir;
    for (const std::string& name : {dir.path("missing.tavrik"), dir.path("")}) {
        SCOPED_TRACE(name);
        dumprun run = rundumpfile(name);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "Open file '" + name + "' error.\n");
    }
    // An option is taken for a file name like any other argument.
    dumprun help = rundump({"--help"});
    EXPECT_EQ(help.out, "Open file '--help' error.\n");
}

// A "file" that never ends is refused at the size bound instead of filling the memory.
TEST(loadmodelfile, endlessfile)
{
    // readfile is called directly because the program's own line does not give the reason; the
    // child run then shows that the whole program ends too.
    tavrik::core::result<std::vector<std::uint8_t>> endless = readfile("/dev/zero");
    ASSERT_FALSE(endless);
    EXPECT_EQ(endless.error().text, "larger than 128 MiB");
    childrun run = runchild(TAVRIK_BINARY, {"/dev/zero"}, ".", {}, childinput::closed);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Open file '/dev/zero' error.\n");
}

TEST(listobjects, everymodel)
{
    // The listing comes last: two lines for each model in file order, with the object numbers
    // starting again at 00.
    scratchdir dir;
    std::string path = dir.write(
        "two.tavrik", writebmd0({writemdl0({twoobjects("a", 4096), twoobjects("b", -6144)})}));
    dumprun run = rundumpfile(path);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = splitlines(run.out);
    // Without this check, size() - 5 would wrap around on a shorter output and index far outside
    // the vector.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[lines.size() - 5], "No texture found.");
    EXPECT_EQ(lines[lines.size() - 4],
              "obj 00 [parent 00] ( 1.000000,-0.500000, 0.000000) 'first'");
    EXPECT_EQ(lines[lines.size() - 3],
              "obj 01 [parent 07] ( 0.000000, 0.000000, 0.000000) 'second'");
    EXPECT_EQ(lines[lines.size() - 2],
              "obj 00 [parent 00] (-1.500000,-0.500000, 0.000000) 'first'");
    EXPECT_EQ(lines[lines.size() - 1],
              "obj 01 [parent 07] ( 0.000000, 0.000000, 0.000000) 'second'");
}

// A file of texture blocks only has nothing to show: the run ends after the listing.
TEST(listobjects, nomodel)
{
    wtex0 tex;
    tex.textures = {{"t", 3, 0, 0, false, {}, {}}};
    scratchdir dir;
    std::string path = dir.write("textures.tavrik", writebmd0({writetex0(tex)}));
    dumprun run = rundumpfile(path);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(splitlines(run.out).back(), "No model to show.");
    // The texture itself was read, so the status of 1 comes from the lack of a model and not from
    // a failed block.
    EXPECT_EQ(run.t.texcount, 1);
}

// The one character read after an unknown render command does not hold up a run whose
// standard input is closed.
TEST(tavrik, unknowncodewithclosedinput)
{
    wmodel m = twoobjects("a", 0);
    // 0x05 is not a render command, so decoding fails at the first byte.
    m.code = {0x05};
    scratchdir dir;
    std::string path = dir.write("bad.tavrik", writebmd0({writemdl0({m})}));
    childrun run = runchild(TAVRIK_BINARY, {path}, ".", {}, childinput::closed);
    ASSERT_NE(run.status, -1);
    EXPECT_EQ(run.status, 1);
    std::string text = run.out;
    std::vector<std::string> lines = splitlines(text);
    ASSERT_GE(lines.size(), 2u);
    // The line starts with the position of the code in the file, which depends on the layout, so
    // only its end is compared.
    EXPECT_TRUE(lines[lines.size() - 2].ends_with(": decodecode: unknown code 05.")) << text;
    EXPECT_EQ(lines.back(), "ERROR readmdl0");
}

TEST(example, generatorwritesthecommittedfile)
{
    std::ifstream in(std::string(TAVRIK_SOURCE) + "/examples/example.tavrik", std::ios::binary);
    ASSERT_TRUE(in) << "examples/example.tavrik is missing";
    // The extra parentheses keep this from being parsed as a function declaration. Stream buffer
    // iterators take each byte as it is, whitespace included.
    bytes committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The comparison is byte for byte, so any change to the generator's output needs the file
    // written again.
    EXPECT_EQ(makeexample(), committed) << "run makeexample and commit examples/example.tavrik";
}

TEST(example, readswhole)
{
    dumprun run = rundumpfile(std::string(TAVRIK_SOURCE) + "/examples/example.tavrik");
    ASSERT_EQ(run.status, 0) << run.out;
    const modelinfo& m = run.t.models.at(0);
    std::vector<int> formats;
    for (const matinfo& mat : m.mats)
        formats.push_back(mat.format);
    EXPECT_EQ(formats, (std::vector<int>{3, 5, 7, 2, 1})); // every material got its texture
    // Format 7 holds its colours in the texels and must have no palette; each other format must
    // have one.
    for (const matinfo& mat : m.mats)
        EXPECT_EQ(mat.paldata.empty(), mat.format == 7) << mat.texname;
    // A polygon keeps matid -1 until a draw command names it, so this shows that the render code
    // draws them all.
    for (const polyinfo& p : m.polys)
        EXPECT_NE(p.matid, -1) << p.name;
    EXPECT_EQ(m.mats[3].repeat, 7);
    EXPECT_EQ(m.objs[0].haspivot, 1);
}
