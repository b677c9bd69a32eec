// A file written whole, in parts or at once: nothing under its name until the commit, then all
// of it, over the old file or only under a name no file has; the temporary beside it gone
// either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/writewhole.h"
#include "support/filestest.h"

namespace fs = std::filesystem;

TEST(wholefile, writtenwholeornotatall)
{
    tempdir dir;
    const std::string name = dir.put("out.bin", {9, 9});
    const bytes data(100000, 7);
    {
        // given up before its commit: the old file stays, the temporary goes
        tavrik::core::wholefile f;
        ASSERT_TRUE(f.open(name)) << f.error;
        EXPECT_TRUE(f.write(data));
        EXPECT_EQ(filesin(dir.path).size(), 2u);
    }
    EXPECT_EQ(filesin(dir.path), (std::vector<std::string>{"out.bin"}));
    EXPECT_EQ(fs::file_size(name), 2u);
    tavrik::core::wholefile f;
    ASSERT_TRUE(f.open(name)) << f.error;
    EXPECT_TRUE(f.write(data));
    EXPECT_TRUE(f.commit()) << f.error;
    EXPECT_EQ(filesin(dir.path), (std::vector<std::string>{"out.bin"}));
    EXPECT_EQ(readback(name), data);
    tavrik::core::wholefile none;
    EXPECT_FALSE(none.open(dir.path + "/no/out.bin"));
    EXPECT_EQ(none.error, "No such file or directory");
    // the same at once
    EXPECT_TRUE(tavrik::core::writewhole(name, bytes{1, 2, 3}));
    EXPECT_EQ(readback(name), (bytes{1, 2, 3}));
    tavrik::core::result<void> failed = tavrik::core::writewhole(dir.path + "/no/out.bin", data);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text, "No such file or directory");
    EXPECT_EQ(filesin(dir.path), (std::vector<std::string>{"out.bin"}));
}

// Given a name no file has, never over one: a taken name leaves both files as they were and the
// temporary for the next name; the temporary goes once it has a name.
TEST(wholefile, commitnewreplacesnothing)
{
    tempdir dir;
    const std::string taken = dir.put("a.bin", {9}), free = dir.path + "/b.bin";
    tavrik::core::wholefile f;
    ASSERT_TRUE(f.open(taken)) << f.error;
    EXPECT_TRUE(f.write(bytes{1, 2}));
    EXPECT_FALSE(f.commitnew(taken));
    EXPECT_TRUE(f.taken);
    EXPECT_EQ(readback(taken), bytes{9});
    EXPECT_TRUE(f.commitnew(free)) << f.error;
    EXPECT_FALSE(f.taken);
    EXPECT_EQ(readback(free), (bytes{1, 2}));
    EXPECT_EQ(filesin(dir.path), (std::vector<std::string>{"a.bin", "b.bin"}));
    // a name that cannot be given: the temporary goes too
    tavrik::core::wholefile g;
    ASSERT_TRUE(g.open(taken)) << g.error;
    EXPECT_FALSE(g.commitnew(dir.path + "/no/c.bin"));
    EXPECT_FALSE(g.taken);
    EXPECT_EQ(g.error, "No such file or directory");
    EXPECT_EQ(filesin(dir.path), (std::vector<std::string>{"a.bin", "b.bin"}));
}
