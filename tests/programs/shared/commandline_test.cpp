// Every program but tavrik on a wrong command line ends with status 1 and one line naming the
// problem; and readcommandline's rules, which they share.
#include <gtest/gtest.h>

#include "programs/shared/cli.h"
#include "support/capture.h"
#include "support/childprocess.h"

using namespace tavrik::programs;

// Compares the whole standard error of each child process, so a usage text or a second line after
// the message fails the test too.
TEST(everyprogram, wrongcommandlineendswithstatusone)
{
    struct wrongcase {
        const char* program;
        const char* name;
        std::vector<std::string> args;
        // Empty where the unknown-option line is expected, which the loop builds from args. A row
        // with another problem spells its line out: without that, the loop would take the value -1
        // after --model for an unknown option.
        std::string line; // after "NAME: "
    };
    const wrongcase cases[] = {
        {TAVRIK_TEXTURES, "tavrik-textures", {"--spin", "m.tavrik", "out"}, ""},
        {TAVRIK_RENDER, "tavrik-render", {"--spin", "m.tavrik", "out.png"}, ""},
        {TAVRIK_RENDER, "tavrik-render", {"--ds", "m.tavrik", "out.png", "-x"}, ""},
        {TAVRIK_SCENE, "tavrik-scene", {"m.tavrik", "--spin"}, ""},
        {TAVRIK_VIEW, "tavrik-view", {"--spin", "m.tavrik"}, ""},
        {TAVRIK_GLTF, "tavrik-gltf", {"--spin", "m.tavrik"}, ""},
        {TAVRIK_FILES, "tavrik-files", {"--spin", "rom.nds"}, ""},
        {TAVRIK_VIEW, "tavrik-view", {}, "MODEL is required (--help lists the options)"},
        {TAVRIK_GLTF,
         "tavrik-gltf",
         {"--model", "-1", "m.tavrik"},
         "--model: Value -1 not in range 0 to 1073741824 (--help lists the options)"},
        {TAVRIK_TEXTURES, "tavrik-textures", {"m.tavrik", "-x", "out"}, ""},
    };
    for (const wrongcase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.args.empty() ? "" : c.args[0]));
        childrun r = runchild(c.program, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        std::string line = c.line;
        // Picks the argument that starts with a dash and is not --ds, which is valid here. For
        // "--ds m.tavrik out.png -x" that gives "unknown option '-x' (tavrik-render --help lists
        // them)". A later match replaces an earlier one, so a row should hold one unknown option.
        if (line.empty())
            for (const std::string& a : c.args)
                if (a[0] == '-' && a != "--ds")
                    line = "unknown option '" + a + "' (" + c.name + " --help lists them)";
        EXPECT_EQ(r.err, std::string(c.name) + ": " + line + "\n");
    }
}

namespace
{

// readcommandline on `words` after the program name, with a flag, an option checked by its
// callback and positional arguments.
struct parsed {
    parseresult result;
    std::string error;
    bool flag = false;
    std::vector<std::string> positional;
};
parsed parse(std::vector<std::string> words)
{
    CLI::App app{"", "prog"};
    parsed p{};
    app.add_flag("--flag", p.flag);
    // Runs during the parse: 3 % 2 is 1, so "3" throws, and the thrown text becomes the whole
    // error, with no pointer to --help added.
    app.add_option_function<std::string>("--even", [](const std::string& v) {
        if (std::stoi(v) % 2) throw commandlineerror("--even needs an even number, not " + v);
    });
    app.add_option("FILE", p.positional);
    // Goes in before argvof, because argv holds bare pointers that a later insertion could leave
    // dangling. The count passed on then includes the name: "--even 3" gives 3.
    words.insert(words.begin(), "prog");
    std::vector<char*> argv = argvof(words);
    p.result = readcommandline(app, static_cast<int>(words.size()), argv.data(), p.error);
    return p;
}

} // namespace

TEST(readcommandline, rules)
{
    struct rulecase {
        const char* name;
        std::vector<std::string> words;
        parseresult result;
        std::string error;
    };
    // Help wins even with an unknown option after it, and of two unknown options the first is the
    // one named.
    const rulecase cases[] = {
        {"files and a flag", {"a", "--flag", "b"}, parseresult::run, ""},
        {"a dash name after --", {"--", "-a", "--flag"}, parseresult::run, ""},
        {"help anywhere", {"a", "-h", "--nothing"}, parseresult::help, ""},
        {"unknown long option",
         {"a", "--nothing", "--other"},
         parseresult::fail,
         "unknown option '--nothing' (prog --help lists them)"},
        {"unknown short option",
         {"-z", "a"},
         parseresult::fail,
         "unknown option '-z' (prog --help lists them)"},
        {"the program's own check",
         {"--even", "3"},
         parseresult::fail,
         "--even needs an even number, not 3"},
    };
    for (const rulecase& c : cases) {
        SCOPED_TRACE(c.name);
        const parsed p = parse(c.words);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.error, c.error);
    }
    // The table compares only result and error, so what follows "--" is checked here: --flag
    // arrives as a positional word.
    EXPECT_EQ(parse({"--", "-a", "--flag"}).positional, (std::vector<std::string>{"-a", "--flag"}));
    // CLI11's own failures keep its words, with where to look
    const parsed missing = parse({"--even"});
    EXPECT_EQ(missing.result, parseresult::fail);
    // Only the ending is compared, which leaves CLI11 free to word the missing value its own way.
    EXPECT_TRUE(missing.error.ends_with(" (--help lists the options)")) << missing.error;
}
