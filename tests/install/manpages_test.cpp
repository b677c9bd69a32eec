// The man pages of docs/man: groff reads each without a warning, each has the sections a user
// looks for, and every option that a program's usage text lists appears in its page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "programs.h"
#include "support/capture.h"
#include "support/childprocess.h"

namespace
{

std::string pagepath(const std::string& program)
{
    return std::string(TAVRIK_SOURCE) + "/docs/man/" + program + ".1";
}

// The page as plain text, every paragraph on one line, not hyphenated.
std::string formatted(const std::string& program)
{
    childrun r = runchild(
        TAVRIK_GROFF, {"-man", "-Tascii", "-P-cbou", "-rHY=0", "-rLL=2000n", pagepath(program)});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// The usage text: --help, or for tavrik, whose lone argument is a file name, no argument.
std::string usage(const std::string& program)
{
    const std::vector<std::string> args =
        program == "tavrik" ? std::vector<std::string>{} : std::vector<std::string>{"--help"};
    childrun r = runchild(std::string(TAVRIK_BUILD) + "/" + program, args);
    EXPECT_EQ(r.status, program == "tavrik" ? 1 : 0) << r.err;
    return r.out;
}

bool wordchar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// Every option word in a text: "-h", "--no-textures", wherever it stands.
std::set<std::string> options(const std::string& text)
{
    std::set<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '-' || (i > 0 && wordchar(text[i - 1]))) continue;
        std::size_t end = i + (i + 1 < text.size() && text[i + 1] == '-' ? 2 : 1);
        if (end >= text.size() || !std::isalpha(static_cast<unsigned char>(text[end]))) continue;
        while (end < text.size() && wordchar(text[end]) && text[end] != '_')
            ++end;
        std::string word = text.substr(i, end - i);
        while (word.back() == '-')
            word.pop_back();
        out.insert(word);
        i = end;
    }
    return out;
}

} // namespace

TEST(manpages, groffwarnsofnothing)
{
    for (const std::string& p : programs()) {
        SCOPED_TRACE(p);
        childrun r = runchild(TAVRIK_GROFF, {"-man", "-ww", "-z", pagepath(p)});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
}

// The sections in their order (a page may have more, such as CONTROLS), and a NAME line that
// whatis and apropos can read.
TEST(manpages, sections)
{
    const std::vector<std::string> wanted = {"NAME",        "SYNOPSIS", "DESCRIPTION", "OPTIONS",
                                             "EXIT STATUS", "FILES",    "EXAMPLES",    "SEE ALSO"};
    for (const std::string& p : programs()) {
        SCOPED_TRACE(p);
        const std::vector<std::string> lines = splitlines(formatted(p));
        std::vector<std::string> found;
        for (std::size_t i = 1; i + 1 < lines.size(); ++i)
            if (!lines[i].empty() && lines[i][0] != ' ') {
                if (std::find(wanted.begin(), wanted.end(), lines[i]) != wanted.end())
                    found.push_back(lines[i]);
                if (lines[i] == "NAME") {
                    EXPECT_EQ(lines[i + 1].find("       " + p + " - "), 0u) << lines[i + 1];
                }
            }
        EXPECT_EQ(found, wanted);
    }
}

// Strict on purpose: an option added to a program fails here until its page names it.
TEST(manpages, everyoptionofthehelp)
{
    for (const std::string& p : programs()) {
        SCOPED_TRACE(p);
        const std::set<std::string> listed = options(usage(p));
        EXPECT_FALSE(listed.empty());
        const std::set<std::string> paged = options(formatted(p));
        for (const std::string& option : listed)
            EXPECT_TRUE(paged.count(option)) << option << " is missing from docs/man/" << p << ".1";
    }
}
