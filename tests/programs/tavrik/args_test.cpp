// The command line: which argument is the file name, and when the usage text is printed.
#include <gtest/gtest.h>

#include "programs/tavrik/args.h"
#include "support/capture.h"

using namespace tavrik::programs;

namespace
{

// Compared as one whole string, so the blanks before some newlines and the two empty lines at the
// end count too. A change to the printed usage text has to be repeated here.
const char* const usagetext =
    "tavrik 2008.01.26: a dump and viewer of Nintendo DS model files\n"
    "tavrik is an utility to dump the contents of *.tavrik *.nsbtx files.\n"
    " \n"
    "usage:   tavrik [options] filename.tavrik \n"
    "options:\n"
    "         -d  --dump        dump the content of file only. \n"
    "         -c  --code        dump also the code for mapping. \n"
    "         -t  --texture     extract the textures, if any. \n"
    "         -v  --vertex      dump also the vertex of polygons. \n"
    "\n"
    "\n";

} // namespace

// The table fixes two rules. A single argument is the name even when it starts with a dash; among
// several, the first one without a dash wins. Each --help met before that name prints the usage
// text once, and finding no name prints it once more, so {"--help", "-d"} gives two copies.
TEST(findfilename, argumentcases)
{
    struct argcase {
        const char* name;
        std::vector<std::string> args;
        const char* filename; // nullptr: none
        int usages;
    };
    const argcase cases[] = {
        {"no argument", {}, nullptr, 1},
        {"lone --help is a name", {"--help"}, "--help", 0},
        {"lone -d is a name", {"-d"}, "-d", 0},
        {"--help then model", {"--help", "model"}, "model", 1},
        {"only options", {"-d", "-v"}, nullptr, 1},
        {"--help and -d", {"--help", "-d"}, nullptr, 2},
        {"-- does not end the options", {"--", "-x"}, nullptr, 1},
        {"lone dash is an option", {"-", "model"}, "model", 0},
        {"arguments after the name are not examined", {"-q", "model", "--help"}, "model", 0},
        {"unknown long option", {"--frobnicate", "--", "m.tavrik"}, "m.tavrik", 0},
    };
    for (const argcase& c : cases) {
        SCOPED_TRACE(c.name);
        // The program name takes slot 0 as in a real argv, so {"-d"} is passed with a count of 2.
        std::vector<std::string> storage{"tavrik"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv = argvof(storage);
        tracecapture capture;
        std::optional<std::string> name =
            findfilename(static_cast<int>(storage.size()), argv.data(), capture.sink());
        EXPECT_EQ(name.has_value(), c.filename != nullptr);
        // Keeps an empty optional from being dereferenced and a null name from being compared; the
        // check above has already reported any mismatch.
        if (name && c.filename) {
            EXPECT_EQ(*name, c.filename);
        }
        std::string expected;
        // With zero usages the expected text stays empty, so those cases also prove that nothing
        // else was printed.
        for (int i = 0; i < c.usages; ++i)
            expected += usagetext;
        EXPECT_EQ(capture.text(), expected);
    }
}
