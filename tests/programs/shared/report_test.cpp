// The reporter's line forms, the batch runner's folder rule and output names, and the counted
// form of a number and its noun.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/printable.h"
#include "programs/shared/batch.h"
#include "programs/shared/report.h"
#include "support/capture.h"

using namespace tavrik::programs;
using tavrik::core::counted;
using tavrik::core::diagnostic;
using tavrik::core::severity;

TEST(reporter, lineforms)
{
    // The second value labels warnings with "warning: ". Errors stay unlabelled in both reporters.
    const reporter plain{"tavrik-scene"}, labelled{"tavrik-gltf", true};
    struct linecase {
        const char* name;
        // A reference, so the reporters have to be declared before the table and outlive it.
        const reporter& r;
        diagnostic d;
        std::string line;
    };
    // The position 0x120 does not show in the line, and an empty path drops its colon as well. The
    // raw byte 0xE9 stays, being above the control range.
    const linecase cases[] = {
        {"error",
         plain,
         {severity::error, "m.tavrik", {}, "not a model file"},
         "tavrik-scene: m.tavrik: not a model file"},
        {"warning",
         plain,
         {severity::warning, "m.tavrik", 0x120, "damaged"},
         "tavrik-scene: m.tavrik: damaged"},
        {"labelled warning",
         labelled,
         {severity::warning, "m.tavrik", {}, "damaged"},
         "tavrik-gltf: m.tavrik: warning: damaged"},
        {"labelled error",
         labelled,
         {severity::error, "m.tavrik", {}, "gone"},
         "tavrik-gltf: m.tavrik: gone"},
        {"no path", plain, {severity::warning, "", {}, "skipped"}, "tavrik-scene: skipped"},
        {"control bytes in the path and the text",
         plain,
         {severity::error, "a\x1B[2J.tavrik", {}, "model 'b\r\x7F\x07\xE9'"},
         "tavrik-scene: a\\x1B[2J.tavrik: model 'b\\x0D\\x7F\\x07\xE9'"},
    };
    for (const linecase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.r.line(c.d), c.line);
    }
    // A plain text takes the same escaping as a diagnostic, so progress lines are covered too.
    EXPECT_EQ(plain.line("[1/2] a\x1B -> b"), "tavrik-scene: [1/2] a\\x1B -> b");
}

// The C1 controls, raw or in UTF-8, escaped like the others; every other UTF-8 character, and
// the bytes of another code page above 0x9F, as they are.
TEST(reporter, escapesc1controls)
{
    struct c1case {
        const char* name;
        std::string text, line;
    };
    // Whether a byte from 0x80 to 0x9F is escaped depends on its place: 0x80 stays inside the
    // whole character E2 80 A6, but is escaped after C0, which starts no valid character. C2 A0 is
    // the first character past the C1 range and stays. The literals are split because a hex escape
    // takes in every hex digit after it: \x9B directly before 31m would read as \x9B31.
    const c1case cases[] = {
        {"CSI in UTF-8",
         "c1\xC2\x9B"
         "31mRED",
         "c1\\xC2\\x9B"
         "31mRED"},
        {"NEL and U+0080 in UTF-8", "\xC2\x85\xC2\x80", "\\xC2\\x85\\xC2\\x80"},
        {"a raw CSI", "a\x9B[31m", "a\\x9B[31m"},
        {"a Shift-JIS lead byte",
         "\x83"
         "e\x82\xA0",
         "\\x83"
         "e\\x82\xA0"},
        {"UTF-8 whose later bytes are 0x80 to 0x9F",
         "\xE2\x80\xA6 \xE3\x82\xA2 \xF0\x9F\x98\x80 \xC3\xA9 \xC2\xA0",
         "\xE2\x80\xA6 \xE3\x82\xA2 \xF0\x9F\x98\x80 \xC3\xA9 \xC2\xA0"},
        {"Latin-1", "caf\xE9", "caf\xE9"},
        {"overlong, surrogate and cut-off forms", "\xC0\x80\xED\xA0\x80\xE0\x9F\xC2",
         "\xC0\\x80\xED\xA0\\x80\xE0\\x9F\xC2"},
    };
    const reporter r{"tavrik-files"};
    for (const c1case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.line(c.text), "tavrik-files: " + c.line);
    }
    // in a JSON document's text, as \u escapes, DEL too; other characters as they are
    EXPECT_EQ(tavrik::core::printablejson("{\"a\":\"c1\xC2\x9B"
                                          "31m\xC2\x85\x7F\xC2\xA0\xE2\x80\xA6\"}"),
              "{\"a\":\"c1\\u009b"
              "31m\\u0085\\u007f\xC2\xA0\xE2\x80\xA6\"}");
}

// Only the last extension goes: a.b.tavrik gives a.b.png. A dot in a folder's name or at the start
// of the file's name begins no extension. The first two inputs both give clock.png, so outputof
// alone does not keep names apart.
TEST(outputof, inputnamewithoutfolderandextension)
{
    const batch b{{}, "", ".png", "picture"};
    EXPECT_EQ(outputof(b, "clock.tavrik"), "clock.png");
    EXPECT_EQ(outputof(b, "../games/a/clock.mdl"), "clock.png");
    EXPECT_EQ(outputof(b, "dir.v2/model"), "model.png");
    EXPECT_EQ(outputof(b, "a.b.tavrik"), "a.b.png");
    EXPECT_EQ(outputof(b, ".hidden"), ".hidden.png");
    EXPECT_EQ(outputof({{}, "out", ".glb", "output"}, "a/m.tavrik"), "out/m.glb");
    EXPECT_EQ(outputof({{}, "out/", ".glb", "output"}, "m.tavrik"), "out/m.glb");
}

// It takes at least two arguments, the last a folder that exists. A lone folder is therefore an
// input and not an output, and a last name that does not exist yet makes no batch.
TEST(isbatch, lastargumentanexistingfolder)
{
    scratchdir dir;
    const std::string folder = dir.path("");
    const std::string file = dir.write("m.tavrik", {1});
    EXPECT_TRUE(isbatch({file, folder}));
    EXPECT_TRUE(isbatch({file, file, folder}));
    EXPECT_FALSE(isbatch({folder}));
    EXPECT_FALSE(isbatch({file, file}));
    EXPECT_FALSE(isbatch({folder, dir.path("none")}));
}

// Only 1 takes the singular; 0 takes the plural like 2.
TEST(counted, nounofthenumber)
{
    EXPECT_EQ(counted(0, "mesh", "meshes"), "0 meshes");
    EXPECT_EQ(counted(1, "mesh", "meshes"), "1 mesh");
    EXPECT_EQ(counted(2, "model", "models"), "2 models");
}
