// The dump of every real sample file, line for line, and its outcome.
#include <filesystem>

#include <gtest/gtest.h>

#include "support/capture.h"
#include "support/samples.h"

namespace
{

// The expected lines up to the viewer's first line.
std::vector<std::string> beforeviewer(const std::string& text)
{
    std::vector<std::string> lines = splitlines(text);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "Enteing OpenGL...") lines.resize(i);
    return lines;
}

} // namespace

TEST(samples, dumpmatchesexpected)
{
    TAVRIK_NEED_SAMPLES();
    // the companion names in the dump are relative to the samples folder
    struct workdir {
        std::filesystem::path home = std::filesystem::current_path();
        ~workdir()
        {
            std::filesystem::current_path(home);
        }
    } restore;
    std::filesystem::current_path(samplesdir());
    for (const std::string& name : samplenames()) {
        SCOPED_TRACE(name);
        dumprun run = rundumpfile(name + ".tavrik");
        std::vector<std::string> expected = beforeviewer(readtextfile(name + ".expected"));
        std::vector<std::string> got = splitlines(run.out);
        ASSERT_EQ(got.size(), expected.size()) << run.out;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
        EXPECT_EQ(run.status, std::stoi(readtextfile(name + ".status")));
    }
}
