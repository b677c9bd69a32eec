// What the DS programs open: files and member paths, a model's scene with the textures and
// animations found beside it, and the line for what is found nowhere.
#include <gtest/gtest.h>

#include "animwriter.h"
#include "programs/shared/givenfiles.h"
#include "programs/shared/loadinput.h"
#include "support/filestest.h"

using namespace tavrik;
using programs::loadedmodel;
using programs::modelsearch;

namespace
{

using lines = std::vector<std::string>;

// The smallest joint animation file: one animation of one frame. Its name decides whether a
// model's search picks it up.
bytes animfile(const std::string& name)
{
    wjoint j;
    j.frames = 1;
    return writeanimfile("BCA0", "JNT0", {{name, writejoint(j)}});
}

// Opens and loads in the two steps the programs use, and hands back the error of whichever fails.
// The search is passed by reference, so a test can change it between loads.
tavrik::core::result<loadedmodel> load(const std::string& path, modelsearch& search)
{
    tavrik::core::result<files::resolved> r = programs::openinput(path);
    if (!r) return r.error();
    return programs::loadmodel(*r, search);
}

// "PATH: TEXT" of each note.
lines textsof(const std::vector<core::diagnostic>& notes)
{
    lines out;
    for (const core::diagnostic& d : notes)
        out.push_back(d.path + ": " + d.text);
    return out;
}

} // namespace

TEST(openinput, pathsandmessages)
{
    tempdir dir;
    dir.put("m.tavrik", texmodel("m", {}));
    // The member is compressed, so finding a model in it shows that openinput looks at the
    // decompressed bytes.
    dir.put("a.narc", writenarc({lz10(texmodel("m", {}))}));
    struct opencase {
        const char* name;
        std::string path; // under the folder
        std::string error;
        // Compared only for a row that opens; the failing rows leave it at its default.
        files::kind what = files::kind::other;
    };
    const opencase cases[] = {
        {"a file", "m.tavrik", "", files::kind::model},
        {"a member, decompressed", "a.narc/0", "", files::kind::model},
        {"no file", "none.tavrik", "cannot be read: No such file or directory"},
        {"no file in a missing folder", "none/x", "cannot be read: No such file or directory"},
        {"a folder", "", "cannot be read: is a directory"},
        {"no member", "a.narc/1/2", dir.path + "/a.narc: has no member 1; its one member is 0"},
        {"no container", "m.tavrik/0", dir.path + "/m.tavrik: neither an archive nor a ROM image"},
    };
    for (const opencase& c : cases) {
        SCOPED_TRACE(c.name);
        tavrik::core::result<files::resolved> r = programs::openinput(dir.path + "/" + c.path);
        // Puts the error's path in front only when it has one. A file that cannot be read carries
        // none, while a missing member names the archive alone: a.narc/1/2 is reported against
        // a.narc, at the first step that fails.
        const std::string error =
            r ? "" : (r.error().path.empty() ? "" : r.error().path + ": ") + r.error().text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(bool(r), c.error.empty());
        if (r) {
            EXPECT_EQ(r->file.what, c.what);
        }
    }
}

TEST(loadmodel, texturesandanimsbeside)
{
    tempdir dir;
    // Member 0 asks for two textures and two palettes. Member 1 holds only skin and skin_pl, so
    // eye has to be reported. Of the two animations, only the one named hero like the model may be
    // taken.
    dir.put("a.narc",
            writenarc({texmodel("hero", {{"skin", "skin_pl"}, {"eye", "eye_pl"}}),
                       texfile({"skin"}, {"skin_pl"}), animfile("hero"), animfile("other")}));
    // Holds three of the four names wanted, against two in member 1; only the palette eye_pl is
    // absent. It lies beside the archive, yet the first load must still take its textures from
    // member 1.
    dir.put("more.nsbtx", texfile({"skin", "eye"}, {"skin_pl"}));
    modelsearch search;
    search.anims = true;
    tavrik::core::result<loadedmodel> m = load(dir.path + "/a.narc/0", search);
    ASSERT_TRUE(m) << m.error().text;
    EXPECT_EQ(m->texturesfrom, dir.path + "/a.narc/1");
    ASSERT_EQ(m->anims.size(), 1u);
    EXPECT_EQ(m->anims[0].path, dir.path + "/a.narc/2");
    EXPECT_EQ(textsof(m->notes),
              lines{dir.path + "/a.narc/0: model 0 'hero': found nowhere: texture 'eye'"});
    // a texture file given holds more of its names
    tavrik::core::result<files::neighbour> more =
        programs::readtexturefile(dir.path + "/more.nsbtx");
    ASSERT_TRUE(more) << more.error().text;
    // The same search is used again, now with a given file that must win over the archive's own
    // texture member. Turning anims off must leave the list empty although member 2 still matches.
    search.textures = {*more};
    search.anims = false;
    m = load(dir.path + "/a.narc/0", search);
    ASSERT_TRUE(m) << m.error().text;
    EXPECT_EQ(m->texturesfrom, dir.path + "/more.nsbtx");
    EXPECT_TRUE(m->anims.empty());
    EXPECT_EQ(textsof(m->notes),
              lines{dir.path + "/a.narc/0: model 0 'hero': found nowhere: palette 'eye_pl'"});
    tavrik::core::result<files::neighbour> anim = programs::readtexturefile(dir.path + "/a.narc/2");
    ASSERT_FALSE(anim);
    EXPECT_EQ(anim.error().text, "is a joint animation file, not a texture file");
}

// A path that fails adds one error and does not stop the others, so one good file and two errors
// come back, the errors in the order of the paths. The missing member 2 is reported against the
// archive, the model against its own member path.
TEST(readanimations, memberpaths)
{
    tempdir dir;
    dir.put("a.narc", writenarc({animfile("hero"), texmodel("hero", {})}));
    std::vector<core::diagnostic> errors;
    const std::vector<ds::animfile> files = programs::readanimations(
        {dir.path + "/a.narc/0", dir.path + "/a.narc/1", dir.path + "/a.narc/2"}, errors);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, dir.path + "/a.narc/0");
    EXPECT_EQ(textsof(errors), (lines{dir.path + "/a.narc/1: is a model file, not an animation file",
                                      dir.path + "/a.narc: has no member 2; members 0 to 1"}));
}
