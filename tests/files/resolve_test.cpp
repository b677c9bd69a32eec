// Member paths through files on disk, ROM images, named, unnamed and compressed archives; the
// line for a part not found; and the siblings of what a path names.
#include <gtest/gtest.h>

#include "files/resolve.h"
#include "support/filestest.h"

using namespace tavrik::files;

namespace
{

using lines = std::vector<std::string>;

// Numbers run folder by folder from the root: top.bin is 0, d/x 1, d/w 2 and d/e/y.nsbca 3. A test
// reaches the last as "named/3", so a file added before it would shift that number.
std::vector<wentry> namedtree()
{
    return {wfile("top.bin", fakefile("BMD0", 12)),
            wfolder("d", {wfile("x", fakefile("BTX0", 4)), wfile("w", fakefile("BTA0", 4)),
                          wfolder("e", {wfile("y.nsbca", fakefile("BCA0", 8))})})};
}

// A ROM image with archives in its folders, one named and compressed, beside a loose file.
struct layout {
    tempdir dir;
    // It has 304 bytes, the four letters included. Members are initialised before the
    // constructor's body runs, so it is ready to be stored there as member 0 of a/0/1, and a test
    // can later compare it with what was loaded.
    const bytes model = fakefile("BMD0", 300);
    layout()
    {
        wrom r;
        r.root = {wfolder("a", {wfolder("0", {wfile("1", writenarc({model, fakefile("RGCN", 8)})),
                                              wfile("2", lz10(fakefile("BTX0", 100)))})}),
                  wfile("named", lz11(writenarc(namedtree())))};
        dir.put("game.nds", writerom(r));
        dir.put("arc.narc", writenarc({fakefile("BMD0", 0), fakefile("BCA0", 0), bytes{9}}));
        dir.put("loose/a", {1});
        dir.put("loose/b", fakefile("BMD0", 8));
        dir.put("loose/c", lz10(fakefile("BTP0", 8)));
    }
    std::string at(const std::string& path) const
    {
        return dir.path + "/" + path;
    }
};

} // namespace

TEST(resolve, memberpaths)
{
    layout l;
    // A `size` of 0 is not checked. `parent` is the container that holds the file, not the folder
    // inside it: a/0/1 has game.nds as parent, and its own member 0 has game.nds/a/0/1. A loose
    // file has its folder on disk.
    struct pathcase {
        const char* path;
        kind what;
        stored form;
        std::uint64_t size;
        const char* parent; // under the folder
    };
    // For a compressed file the size is the unpacked one, 104 for fakefile("BTX0", 100). Doubled
    // and trailing slashes are passed over, and a number finds a member in a named archive too.
    const pathcase cases[] = {
        {"game.nds/a/0/1/0", kind::model, stored::plain, 304, "game.nds/a/0/1"},
        {"game.nds/a/0/1", kind::archive, stored::plain, 0, "game.nds"},
        {"game.nds/a/0/2", kind::textures, stored::lz10, 104, "game.nds"},
        {"game.nds/named/d/e/y.nsbca", kind::joint, stored::plain, 12, "game.nds/named"},
        {"game.nds/named/3", kind::joint, stored::plain, 12, "game.nds/named"},
        {"game.nds//a/0/2/", kind::textures, stored::lz10, 104, "game.nds"},
        {"arc.narc/1", kind::joint, stored::plain, 4, "arc.narc"},
        {"loose/c", kind::pattern, stored::lz10, 12, "loose"},
    };
    for (const pathcase& c : cases) {
        SCOPED_TRACE(c.path);
        tavrik::core::result<resolved> r = resolve(l.at(c.path));
        ASSERT_TRUE(r) << r.error().text;
        EXPECT_EQ(r->file.what, c.what);
        EXPECT_EQ(r->file.form, c.form);
        if (c.size) {
            EXPECT_EQ(r->file.size, c.size);
        }
        EXPECT_EQ(r->parent, l.at(c.parent));
        // The path comes back as it was asked for, extra slashes and numbers included.
        EXPECT_EQ(r->path, l.at(c.path));
    }
    tavrik::core::result<resolved> r = resolve(l.at("game.nds/a/0/1/0"));
    ASSERT_TRUE(r);
    EXPECT_EQ(loadfile(r->file).value(), l.model);
    r = resolve(l.at("game.nds/a/0/2"));
    ASSERT_TRUE(r);
    // The form lz10 tells how the file is stored; loadfile gives its bytes unpacked.
    EXPECT_EQ(loadfile(r->file).value(), fakefile("BTX0", 100));
}

// A member named by the exported form (number and first model's name), by a model's name when
// one member alone has it, by a named member's path without its extension; an ambiguous name is
// one line listing the matches.
TEST(resolve, membersbyname)
{
    tempdir dir;
    // Members 1 and 2 both hold a model named box, one of them compressed, so matching names means
    // looking inside packed members too. Member 3 has textures and no model to be named by.
    dir.put("arc.narc", writenarc({texmodel("wifi post", {}), lz10(texmodel("box", {})),
                                   texmodel("box", {}), texfile({"t"}, {"p"})}));
    dir.put("named.narc", writenarc({wfolder("a", {wfile("hero.tavrik", texmodel("hero", {})),
                                                   wfile("hero.nsbtx", texfile({"t"}, {"p"}))})}));
    struct namecase {
        const char* path;
        std::uint32_t number; // of the member found
        std::string error;    // after the archive's path and ": "
    };
    // A space in a model's name may be given as an underscore. Number and name must agree, so
    // 3_box fails although boxes exist, and part of a name, as in 0_wifi, is not enough. a/hero
    // fits two files and gives the model, number 0, over the textures.
    const namecase cases[] = {
        {"arc.narc/1", 1, ""},
        {"arc.narc/0_wifi_post", 0, ""},
        {"arc.narc/0_wifi post", 0, ""},
        {"arc.narc/wifi_post", 0, ""},
        {"arc.narc/2_box", 2, ""},
        {"arc.narc/box", 0, "has 2 model files named box: 1_box, 2_box"},
        {"arc.narc/3_box", 0, "has no member 3_box; members 0 to 3"},
        {"arc.narc/0_wifi", 0, "has no member 0_wifi; members 0 to 3"},
        {"named.narc/a/hero", 0, ""},
        {"named.narc/hero", 0, "has no member hero; near it: a/"},
        {"named.narc/a/her", 0, "has no member a/her; near it: a/hero.tavrik, a/hero.nsbtx"},
    };
    for (const namecase& c : cases) {
        SCOPED_TRACE(c.path);
        tavrik::core::result<resolved> r = resolve(dir.path + "/" + c.path);
        if (!c.error.empty()) {
            ASSERT_FALSE(r);
            // The error's path is that of the archive, the part before the first slash, and its
            // text names the member sought.
            const std::string archive =
                std::string(c.path).substr(0, std::string(c.path).find('/'));
            EXPECT_EQ(r.error().path, dir.path + "/" + archive);
            EXPECT_EQ(r.error().text, c.error);
            continue;
        }
        ASSERT_TRUE(r) << r.error().text;
        // `index` is a position among the container's entries and need not equal the member's
        // number, so the number is looked up through it.
        EXPECT_EQ(r->in->entries[r->index].number, c.number);
        EXPECT_EQ(r->path, dir.path + "/" + c.path);
    }
}

TEST(resolve, notfound)
{
    layout l;
    struct failcase {
        const char* path;
        std::string error; // the path it is about, then the text; "@/" the folder's path
    };
    // The text names the path as far as its first missing part, so a/9/1 is reported as a/9, and
    // lists what the last folder found holds, folders first. An unnamed archive gives its range of
    // numbers instead. 01 is refused: a number with a leading zero is not taken for member 1.
    const failcase cases[] = {
        {"game.nds/a/9/1", "@/game.nds: has no member a/9; near it: a/0/"},
        {"game.nds/b", "@/game.nds: has no member b; near it: a/, named"},
        {"game.nds/a/0/1/5", "@/game.nds/a/0/1: has no member 5; members 0 to 1"},
        {"game.nds/named/d/q", "@/game.nds/named: has no member d/q; near it: d/e/, d/x, d/w"},
        {"game.nds/a/0/1/0/x", "@/game.nds/a/0/1/0: neither an archive nor a ROM image"},
        {"arc.narc/01", "@/arc.narc: has no member 01; members 0 to 2"},
        {"missing.nds/x", "no such file"},
        {"loose", "is a folder"},
    };
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.path);
        tavrik::core::result<resolved> r = resolve(l.at(c.path));
        ASSERT_FALSE(r);
        std::string want = c.error;
        if (want.starts_with("@")) want = l.dir.path + want.substr(1);
        const auto& d = r.error();
        // The last two cases give an error without a path, so there the text is compared alone.
        EXPECT_EQ((d.path.empty() ? "" : d.path + ": ") + d.text, want);
    }
}

TEST(siblings, besidethemember)
{
    layout l;
    struct siblingcase {
        const char* path;
        lines others;
    };
    // Siblings share both container and folder: d/x has d/w, but neither top.bin above it nor
    // y.nsbca in the folder below. The file asked about is left out.
    const siblingcase cases[] = {
        {"arc.narc/1", {"arc.narc/0", "arc.narc/2"}},
        {"game.nds/a/0/2", {"game.nds/a/0/1"}},
        {"game.nds/named/d/x", {"game.nds/named/d/w"}},
        {"game.nds/a/0/1/0", {"game.nds/a/0/1/1"}},
        {"loose/b", {"loose/a", "loose/c"}},
    };
    for (const siblingcase& c : cases) {
        SCOPED_TRACE(c.path);
        tavrik::core::result<resolved> r = resolve(l.at(c.path));
        ASSERT_TRUE(r) << r.error().text;
        lines got;
        for (const resolved& s : siblings(*r)) {
            got.push_back(s.path.substr(l.dir.path.size() + 1));
            // each one resolves to the same file again
            tavrik::core::result<resolved> again = resolve(s.path);
            ASSERT_TRUE(again) << again.error().text;
            EXPECT_EQ(again->file.what, s.file.what);
            EXPECT_EQ(again->file.size, s.file.size);
        }
        // The lists are compared in order, so siblings must come in the order given above.
        EXPECT_EQ(got, c.others);
    }
}
