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
    EXPECT_FALSE(g.commitnew(dir.path + "/" + std::string(300, 'c')));
    EXPECT_FALSE(g.taken);
    EXPECT_EQ(g.error, "File name too long");
    EXPECT_EQ(filesin(dir.path), (std::vector<std::string>{"a.bin", "b.bin"}));
}

// Below the folder named, folders are made and walked but never through a link, and no link
// stands in for the file: each is a line that names it, and what it points at is left as it was.
TEST(wholefile, linksnotfollowed)
{
    tempdir dir, elsewhere;
    const std::string target = elsewhere.put("target", {5});
    fs::create_directories(dir.path + "/out/real");
    fs::create_symlink(elsewhere.path, dir.path + "/out/linked");
    fs::create_symlink(target, dir.path + "/out/real/file.bin");
    dir.put("out/plain", {1});
    fs::create_symlink(dir.path + "/out", dir.path + "/root"); // the root named: followed
    struct linkcase {
        const char* name;
        std::string below;
        std::string error; // "" when written
    };
    const linkcase cases[] = {
        {"folders made", "new/deeper/file.bin", ""},
        {"a linked folder", "linked/file.bin",
         dir.path + "/root/linked is a link, which is not followed"},
        {"a linked file", "real/file.bin", "it is a link, which is not followed"},
        {"a file for a folder", "plain/file.bin",
         dir.path + "/root/plain is a file, where a folder is to be made"},
    };
    for (const linkcase& c : cases) {
        SCOPED_TRACE(c.name);
        tavrik::core::result<void> done =
            tavrik::core::writewhole({dir.path + "/root", c.below}, bytes{7, 7});
        EXPECT_EQ(done ? "" : done.error().text, c.error);
        if (done) {
            EXPECT_EQ(readback(dir.path + "/out/" + c.below), (bytes{7, 7}));
        }
    }
    EXPECT_EQ(filesin(elsewhere.path), (std::vector<std::string>{"target"}));
    EXPECT_EQ(readback(target), bytes{5});
}

// No output is written over a file the run reads, under its name or another name for it.
TEST(wholefile, inputsnotwrittenover)
{
    tempdir dir;
    const std::string input = dir.put("in.bin", {1, 2});
    fs::create_hard_link(input, dir.path + "/alias.bin");
    tavrik::core::inputfiles inputs;
    inputs.add(input);
    for (const char* name : {"in.bin", "alias.bin"}) {
        SCOPED_TRACE(name);
        tavrik::core::result<void> done =
            tavrik::core::writewhole({dir.path, name}, bytes{9}, &inputs);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().text, "it is " + input + ", which this run reads");
    }
    EXPECT_EQ(readback(input), (bytes{1, 2}));
    EXPECT_TRUE(tavrik::core::writewhole({dir.path, "other.bin"}, bytes{9}, &inputs));
}

// An output and the files beside it: none renamed unless every one is written, the output last.
TEST(wholefile, besidefileswrittentogether)
{
    tempdir dir;
    const std::string main = dir.put("m.gltf", {1});
    fs::create_directory(dir.path + "/m_1.png"); // a folder where a file beside it goes
    const bytes a{2}, b{3};
    const tavrik::core::besidefile beside[] = {{"m.bin", a}, {"m_1.png", b}};
    tavrik::core::result<void> done =
        tavrik::core::writewhole({dir.path, "m.gltf"}, bytes{4}, beside);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().path, dir.path + "/m_1.png");
    EXPECT_EQ(filesin(dir.path), (std::vector<std::string>{"m.gltf", "m_1.png"}));
    EXPECT_EQ(readback(main), bytes{1});
    fs::remove(dir.path + "/m_1.png");
    ASSERT_TRUE(tavrik::core::writewhole({dir.path, "m.gltf"}, bytes{4}, beside));
    EXPECT_EQ(filesin(dir.path), (std::vector<std::string>{"m.bin", "m.gltf", "m_1.png"}));
    EXPECT_EQ(readback(main), bytes{4});
}
