// Animation files on disk: reading the given ones with their paths and messages.
#include <gtest/gtest.h>

#include "animtest.h"
#include "ds/anim/animfiles.h"
#include "support/capture.h"

using namespace tavrik::ds;

namespace
{

// Builds a file with one joint animation of four frames and no nodes, so the given name is what
// the test recognises it by.
bytes namedjoint(const std::string& name)
{
    wjoint a;
    a.frames = 4;
    return writeanimfile("BCA0", "JNT0", {{name, writejoint(a)}});
}

} // namespace

TEST(readanimfiles, pathsandmessages)
{
    scratchdir dir;
    const std::string good = dir.write("walk.nsbca", namedjoint("robot"));
    const std::string text = dir.write("notes.txt", {'h', 'e', 'l', 'l', 'o'});
    std::vector<tavrik::core::diagnostic> errors;
    // The unreadable path and the text file stand on both sides in the list, so errors must come
    // back in the order of the paths.
    std::vector<animfile> files = readanimfiles({good, dir.path("missing.nsbca"), text}, errors);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, good);
    EXPECT_EQ(files[0].joints.at(0).name, "robot");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].path, dir.path("missing.nsbca"));
    EXPECT_EQ(errors[0].text, "cannot be read: No such file or directory");
    // The text file exists but is no animation; only its path is compared.
    EXPECT_EQ(errors[1].path, text);
    EXPECT_TRUE(skipnotes(files[0]).empty());
}
