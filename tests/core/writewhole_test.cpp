// A file written whole, in parts or at once: nothing under its name until the commit, then all
// of it; the temporary beside it gone either way.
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
