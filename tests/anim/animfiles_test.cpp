// Animation files on disk: reading the given ones with their paths and messages, and finding the
// ones beside a model file by their magic and the names they hold.
#include <gtest/gtest.h>

#include "animtest.h"
#include "ds/anim/animfiles.h"
#include "support/capture.h"

using namespace tavrik::ds;

namespace
{

// Writes a good animation and a text file into a scratch directory, reads them together with a
// path that does not exist, and expects one decoded file and two diagnostics.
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
    // The good path comes first and both bad ones after it, so the diagnostics are checked in
    // argument order.
    std::vector<animfile> files = readanimfiles({good, dir.path("missing.nsbca"), text}, errors);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, good);
    EXPECT_EQ(files[0].joints.at(0).name, "robot");
    // Asserted before indexing, since errors[1] needs two entries.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].path, dir.path("missing.nsbca"));
    EXPECT_EQ(errors[0].text, "cannot be read: No such file or directory");
    EXPECT_EQ(errors[1].path, text);
    EXPECT_TRUE(skipnotes(files[0]).empty());
}

// Any file beside the model with an animation magic and an animation of the model's name, whatever
// its extension; not the model itself, nor animations of other models.
TEST(findanimfiles, bymagicandname)
{
    scratchdir dir;
    const std::string model = dir.write("robot.tavrik", writebmd0({writemdl0({})}));
    const std::string odd = dir.write("motion.bin", namedjoint("robot"));
    const std::string usual = dir.write("robot.nsbca", namedjoint("robot"));
    dir.write("other.nsbca", namedjoint("tank"));
    dir.write("robot.nsbta", {'B', 'T', 'A', '0'}); // the magic, but no file behind it
    EXPECT_EQ(findanimfiles(model, {"robot"}), (std::vector<std::string>{odd, usual}));
    EXPECT_TRUE(findanimfiles(model, {"ship"}).empty());
}
