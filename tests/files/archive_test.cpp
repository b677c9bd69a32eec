// Archives read from the fixture writer's bytes: unnamed and named, nested and compressed, and
// damaged tables, each damage one line while the rest stays readable.
#include <gtest/gtest.h>

#include <algorithm>

#include "files/opencontainer.h"
#include "files/resolve.h"
#include "support/filestest.h"

using namespace tavrik::files;

namespace
{

using lines = std::vector<std::string>;

// BTAF's member table starts here in the writer's archives.
constexpr std::size_t alloc = 28;

std::optional<container> archiveof(const bytes& b)
{
    tavrik::core::result<container> c = readarchive(inmemory(b));
    EXPECT_TRUE(c) << c.error().text;
    return std::move(c).value();
}

// Where `pattern` first starts in `b`.
std::size_t find(const bytes& b, const bytes& pattern)
{
    // Gives b.size() if the pattern is missing, so callers that write at the result must search
    // for bytes known to be there.
    return std::size_t(std::search(b.begin(), b.end(), pattern.begin(), pattern.end()) - b.begin());
}

// The file z comes after the folder d in the root, so the order of the walk and the order of the
// file numbers differ. Both folders hold a file, which gives names at three depths.
std::vector<wentry> namedtree()
{
    return {wfile("top.bin", fakefile("BMD0", 12)),
            wfolder("d", {wfile("x", fakefile("BTX0", 4)),
                          wfolder("e", {wfile("y.nsbca", fakefile("BCA0", 8))})}),
            wfile("z", fakefile("RGCN", 4))};
}

} // namespace

TEST(readarchive, unnamed)
{
    // fakefile adds the four bytes of the magic to the length asked for, so 12 gives a member of
    // 16 bytes and 0 gives one of 4. Three bytes can't hold a magic, hence "other".
    const bytes a = writenarc({fakefile("BMD0", 12), bytes{1, 2, 3}, fakefile("BTP0", 0)});
    std::optional<container> c = archiveof(a);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->named);
    EXPECT_TRUE(c->damage.empty());
    EXPECT_EQ(walklines(*c),
              (lines{"model 16 plain 0", "other 3 plain 1", "pattern-anim 4 plain 2"}));
    // Asks for 100 bytes of a member of 3: the read stops at the member's end and doesn't run on
    // into what is stored behind it.
    std::optional<buffer> second = readat(c->entries[1].bytes, 0, 100);
    EXPECT_EQ(*second, (buffer{1, 2, 3}));
}

TEST(readarchive, named)
{
    const std::vector<wentry> tree = namedtree();
    std::optional<container> c = archiveof(writenarc(tree));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->named);
    // depth first in table order; numbers folder by folder
    EXPECT_EQ(walklines(*c), (lines{"model 16 plain top.bin", "textures 8 plain d/x",
                                    "joint-anim 12 plain d/e/y.nsbca", "other 8 plain z"}));
    std::vector<std::uint32_t> numbers;
    for (const entry& e : c->entries)
        numbers.push_back(e.number);
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{0, 2, 3, 1}));
    EXPECT_EQ(folderpaths(*c), (lines{"", "d", "d/e"}));
}

TEST(walk, nestedandcompressed)
{
    const bytes inner = writenarc({fakefile("BVA0", 8), lz11(fakefile("BMD0", 200))});
    // The same inner archive is stored plain and as lz10, and both have to list 112 bytes, as the
    // size shown is the one after decompression. Paths go on through a nested archive, with its
    // names or, without names, its numbers.
    const bytes a =
        writenarc({inner, lz10(inner), rle(fakefile("BMA0", 40)), writenarc(namedtree())});
    std::optional<container> c = archiveof(a);
    ASSERT_TRUE(c);
    EXPECT_EQ(walklines(*c), (lines{
                                 "archive 112 plain 0",
                                 "visibility-anim 12 plain 0/0",
                                 "model 204 lz11 0/1",
                                 "archive 112 lz10 1",
                                 "visibility-anim 12 plain 1/0",
                                 "model 204 lz11 1/1",
                                 "colour-anim 44 rle 2",
                                 "archive 176 plain 3",
                                 "model 16 plain 3/top.bin",
                                 "textures 8 plain 3/d/x",
                                 "joint-anim 12 plain 3/d/e/y.nsbca",
                                 "other 8 plain 3/z",
                             }));
}

TEST(walk, nestingstopsat16)
{
    bytes a = fakefile("BMD0", 0);
    // The last of the 17 wraps is the container itself, which leaves 16 archives in the listing.
    // With the container 16 are open at most, so the innermost is listed at got[15] but not
    // opened, and the model in it never shows.
    for (int level = 0; level < 17; ++level)
        a = writenarc({a});
    std::optional<container> c = archiveof(a);
    ASSERT_TRUE(c);
    const lines got = walklines(*c);
    std::string deepest = "0";
    for (int level = 1; level < 16; ++level)
        deepest += "/0";
    ASSERT_EQ(got.size(), 17u);
    EXPECT_EQ(got[15], "archive 64 plain " + deepest);
    EXPECT_EQ(got[16], "! " + deepest + ": archive nested deeper than 16 levels, not opened");
}

// Two compressed archives of 520 MiB each, one inside the other: the inner one is not opened.
TEST(walk, decompressedatoncebound)
{
    constexpr std::uint32_t size = 520u << 20;
    const bytes inner = lz11padded(writenarc({fakefile("BMD0", 8)}), size);
    const bytes outer = lz11padded(writenarc({inner}), size);
    std::optional<container> c = archiveof(writenarc({outer}));
    ASSERT_TRUE(c);
    EXPECT_EQ(walklines(*c),
              (lines{"archive " + std::to_string(size) + " lz11 0",
                     "archive " + std::to_string(size) + " lz11 0/0",
                     "! 0/0: archive not opened: with the archives around it, more than 1 GiB "
                     "decompressed at once"}));
    // the container walked counts too when it was decompressed itself, through a member path
    // and in a walk of it: a few bytes of it leave no room for a level of 1 GiB inside
    const bytes top = lz11(writenarc({lz11padded(writenarc({fakefile("BMD0", 8)}), 1u << 30)}));
    tempdir dir;
    dir.put("top.narc", top);
    tavrik::core::result<resolved> r = resolve(dir.path + "/top.narc/0/0");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().path, dir.path + "/top.narc/0");
    EXPECT_EQ(r.error().text, "archive not opened: with the archives around it, more than 1 GiB "
                              "decompressed at once");
    tavrik::core::result<fileinfo> f = peekfile(inmemory(top));
    ASSERT_TRUE(f);
    tavrik::core::result<container> opened = opencontainer(*f);
    ASSERT_TRUE(opened);
    EXPECT_EQ(walklines(*opened),
              (lines{"archive 1073741824 lz11 0",
                     "! 0: archive not opened: with the archives around it, more than 1 GiB "
                     "decompressed at once"}));
}

// A plain archive in a ROM image file too large to read whole: its members' first bytes read in
// runs, members close together at once and one far from the others alone, over more members
// than one part walks; an empty member and compressed ones among them.
TEST(walk, largearchiveinafile)
{
    std::vector<bytes> members;
    for (std::size_t k = 0; k < 700; ++k)
        members.push_back(k == 300      ? bytes{}
                          : k == 301    ? fakefile("BTX0", 3u << 20)
                          : k % 50 == 7 ? lz10(fakefile("BCA0", 40))
                                        : fakefile("BMD0", 30000 + k));
    wrom r;
    r.root = {wfile("big.narc", writenarc(members))};
    tempdir dir;
    const std::string path = dir.put("big.nds", writerom(r));
    members = {};
    r = {};
    tavrik::core::result<region> file = openfile(path);
    ASSERT_TRUE(file) << file.error().text;
    tavrik::core::result<container> c = readrom(*file);
    ASSERT_TRUE(c) << c.error().text;
    const lines got = walklines(*c);
    ASSERT_EQ(got.size(), 701u);
    EXPECT_EQ(got[0], "archive 23914988 plain big.narc");
    EXPECT_EQ(got[1], "model 30004 plain big.narc/0");
    EXPECT_EQ(got[8], "joint-anim 44 lz10 big.narc/7");
    EXPECT_EQ(got[301], "other 0 plain big.narc/300");
    EXPECT_EQ(got[302], "textures 3145732 plain big.narc/301");
    EXPECT_EQ(got[700], "model 30703 plain big.narc/699");
}

// A compressed archive of 520 MiB holding small compressed archives, opened ahead, and one of
// 500 MiB: with those ahead, more than 1 GiB would be held at once, so they are let go of and
// walked again. The same lines whatever the number of threads.
TEST(walk, archivesaheadletgoforroom)
{
    std::vector<bytes> members;
    // The outer archive and member 24 take 520 + 500 = 1020 MiB, which leaves 4 MiB of the 1 GiB.
    // More than four of the archives of 1 MiB held ahead would therefore be too many.
    for (std::size_t k = 0; k < 33; ++k)
        members.push_back(k == 24 ? lz11padded(writenarc({fakefile("BTX0", 8)}), 500u << 20)
                                  : lz11padded(writenarc({fakefile("BMD0", 8 + k)}), 1u << 20));
    const bytes outer = lz11padded(writenarc(members), 520u << 20);
    std::optional<container> c = archiveof(writenarc({outer}));
    ASSERT_TRUE(c);
    const lines got = walklines(*c);
    // The outer archive gives one line and each of the 33 members two, its own and its content's:
    // 1 + 2 * 33 = 67. Member 24 thus stands at 1 + 2 * 24 = 49.
    ASSERT_EQ(got.size(), 67u);
    EXPECT_EQ(got[0], "archive 545259520 lz11 0");
    EXPECT_EQ(got[49], "archive 524288000 lz11 0/24");
    EXPECT_EQ(got[50], "textures 12 plain 0/24/0");
    EXPECT_EQ(got.back(), "model 44 plain 0/32/0");
    EXPECT_EQ(walklines(*c, 8), got) << "8 threads";
}

// More compressed archives than are opened ahead at once, among a damaged stream and archives
// nested in them: the same lines, in the same order, whatever the number of threads.
TEST(walk, archivesopenedahead)
{
    bytes damaged = lz10(writenarc({fakefile("BTX0", 100)}));
    // Cuts the end of the stream only. Its start still tells the kind and the stated size, so
    // member 7 is listed as an archive of 164 bytes, and opening it gives the problem.
    damaged.resize(damaged.size() - 6);
    const bytes nested = lz10(
        writenarc({lz11(writenarc({fakefile("BCA0", 20)})), writenarc({fakefile("BMA0", 4)})}));
    std::vector<bytes> members;
    for (std::size_t k = 0; k < 12; ++k) {
        members.push_back(lz11padded(writenarc({fakefile("BMD0", 8 + k)}), 3u << 20));
        members.push_back(k == 3 ? damaged : k == 5 ? nested : fakefile("BTP0", k));
    }
    std::optional<container> c = archiveof(writenarc(members));
    ASSERT_TRUE(c);
    const lines got = walklines(*c);
    // The 12 padded archives give 24 lines, the damaged one 1, the nested one 5 and the ten plain
    // members 10. The problem of member 7 makes 41 and comes last, however early the member
    // stands.
    ASSERT_EQ(got.size(), 41u);
    EXPECT_EQ(got[0], "archive 3145728 lz11 0");
    EXPECT_EQ(got[1], "model 12 plain 0/0");
    EXPECT_EQ(lines(got.begin() + 11, got.begin() + 22),
              (lines{"archive 164 lz10 7", "archive 3145728 lz11 8", "model 16 plain 8/0",
                     "pattern-anim 8 plain 9", "archive 3145728 lz11 10", "model 17 plain 10/0",
                     "archive 220 lz10 11", "archive 84 lz11 11/0", "joint-anim 24 plain 11/0/0",
                     "archive 68 plain 11/1", "colour-anim 8 plain 11/1/0"}));
    EXPECT_EQ(got[38], "model 23 plain 22/0");
    EXPECT_EQ(got.back(), "! 7: lz10: the compressed stream ends before its stated size");
    for (int threads : {1, 8})
        EXPECT_EQ(walklines(*c, threads), got) << threads << " threads";
}

TEST(readarchive, damagedtables)
{
    // sections: BTAF at 16 (36 bytes), BTNF at 52 (16), GMIF at 68 with 28 bytes of data
    const bytes good = writenarc({fakefile("BMD0", 12), fakefile("BTX0", 4), fakefile("BCA0", 0)});
    ASSERT_EQ(good.size(), 104u);
    bytes pastdata = good;
    // An entry of the member table is 8 bytes, the start and then the end, both counted from the
    // start of the data. Member 1 has its start at alloc + 8 and its end at alloc + 12.
    set32(pastdata, alloc + 12, 1000);
    bytes backwards = good;
    set32(backwards, alloc + 8, 30);
    bytes toomany = good;
    // The member count stands at 24, 8 bytes into the section. The section's 36 bytes less 12 of
    // header hold only 3 entries of 8 bytes, so 3 of the stated 40 are read.
    set16(toomany, 24, 40);
    bytes cut = good;
    // Takes 4 of the 28 bytes of data away. Member 1 ends exactly at 24 and stays; member 2, from
    // 24 to 28, is lost.
    cut.resize(100);
    const std::vector<wentry> tree = namedtree();
    const bytes named = writenarc(tree);
    // Adds up the archive header, the allocation section's header, its four entries and the name
    // section's header: 68.
    const std::size_t folders = 16 + 12 + 8 * 4 + 8; // the name table's folder table
    bytes loop = named;
    // A folder's entry is a byte of 0x80 plus the name's length, the name, then its number. The
    // number of e now leads back to d, so y.nsbca is never reached by name and is listed by its
    // number 3 after the named files.
    set16(loop, find(named, {0x81, 'e'}) + 2, 0xF001);
    bytes outofrange = named;
    // The three folders are 0xF000 to 0xF002, so 0xF009 has no entry in the folder table.
    set16(outofrange, find(named, {0x81, 'e'}) + 2, 0xF009);
    bytes namespast = named;
    // Moves the root's names out of the table. No name can be read then, and the members are
    // listed by number as in an unnamed archive.
    set32(namespast, folders, 1000);
    bytes numberpast = named;
    // Sets the first file number of d, the second folder at 8 bytes each. d/x then asks for member
    // 50 of 4, while d/e has a first number of its own and still finds its file.
    set16(numberpast, folders + 8 + 4, 50);
    struct damagecase {
        const char* name;
        bytes file;
        lines out; // the items, then the problems
    };
    const damagecase cases[] = {
        {"member ends past the data",
         pastdata,
         {"model 16 plain 0", "joint-anim 4 plain 2",
          "! 1: bytes 0x10 to 0x3e8 lie outside the archive's data of 28"}},
        {"member starts after its end",
         backwards,
         {"model 16 plain 0", "joint-anim 4 plain 2", "! 1: starts at 0x1e, after its end 0x18"}},
        {"more members than the table holds",
         toomany,
         {"model 16 plain 0", "textures 8 plain 1", "joint-anim 4 plain 2",
          "! : allocation section holds 3 of its 40 members"}},
        {"archive cut short",
         cut,
         {"model 16 plain 0", "textures 8 plain 1", "! : archive states 104 bytes but has 100",
          "! : section 'GMIF' at 0x44 of 36 bytes runs past the archive's end",
          "! 2: bytes 0x18 to 0x1c lie outside the archive's data of 24"}},
        {"folder loop",
         loop,
         {"model 16 plain top.bin", "textures 8 plain d/x", "other 8 plain z",
          "joint-anim 12 plain 3",
          "! : name table: 'd/e': folder number 0xF001 reached twice (a loop)"}},
        {"folder number out of range",
         outofrange,
         {"model 16 plain top.bin", "textures 8 plain d/x", "other 8 plain z",
          "joint-anim 12 plain 3", "! : name table: 'd/e': folder number 0xF009 out of range"}},
        {"names past the table",
         namespast,
         {"model 16 plain 0", "other 8 plain 1", "textures 8 plain 2", "joint-anim 12 plain 3",
          "! : name table: its names run past the table"}},
        {"file number past the members",
         numberpast,
         {"model 16 plain top.bin", "joint-anim 12 plain d/e/y.nsbca", "other 8 plain z",
          "textures 8 plain 2",
          "! : name table: 'd/x': file number 50 past the allocation table's 4"}},
    };
    for (const damagecase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<container> a = archiveof(c.file);
        ASSERT_TRUE(a);
        EXPECT_EQ(walklines(*a), c.out);
    }
}

// Without every entry asked for, a damaged archive is one problem saying what it cost: its
// first table problem with the members lost, or with sound tables the count and the first
// member's; a single member lost is its own line; an archive inside is summarised at its path.
TEST(walk, damagesummarised)
{
    bytes cut = writenarc({fakefile("BMD0", 12), fakefile("BTX0", 12), fakefile("BCA0", 12)});
    const std::size_t size = cut.size();
    cut.resize(size - 20);
    bytes twolost = writenarc({fakefile("BMD0", 12), fakefile("BTX0", 12), fakefile("BCA0", 12)});
    // the allocation table's second and third ends past the data
    for (std::size_t k : {1u, 2u})
        twolost[0x10 + 12 + 8 * k + 4] = 0xFF;
    bytes onelost = twolost;
    onelost[0x10 + 12 + 8 * 1 + 4] = twolost[0x10 + 12 + 4];
    const struct {
        const char* name;
        bytes file;
        std::vector<std::string> problems;
    } cases[] = {
        {"cut short",
         cut,
         {"! : archive states " + std::to_string(size) + " bytes but has " +
          std::to_string(size - 20) + ": 2 of 3 members lost"}},
        {"two members lost",
         twolost,
         {"! : 2 of 3 members lost; the first, 1: bytes 0x10 to 0xff "
          "lie outside the archive's data of 48"}},
        {"one member lost",
         onelost,
         {"! 2: bytes 0x20 to 0xff lie outside the archive's data of 48"}},
        {"inside another",
         writenarc({twolost}),
         {"! 0: 2 of 3 members lost; the first, 1: bytes "
          "0x10 to 0xff lie outside the archive's data of 48"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<container> a = archiveof(c.file);
        ASSERT_TRUE(a);
        tavrik::core::diagnostics problems;
        walk(
            std::make_shared<const container>(*a), [](const item&) {}, problems);
        std::vector<std::string> got;
        for (const tavrik::core::diagnostic& d : problems)
            got.push_back("! " + d.path + ": " + d.text);
        EXPECT_EQ(got, c.problems);
    }
}

TEST(readarchive, unreadable)
{
    const bytes good = writenarc({fakefile("BMD0", 12)});
    bytes noalloc = good;
    noalloc[16] = 'X';
    bytes nodata = good;
    nodata[good.size() - 16 - 8] = 'X';
    struct failcase {
        const char* name;
        bytes file;
        const char* error;
    };
    const failcase cases[] = {
        {"header cut short", bytes(good.begin(), good.begin() + 12), "archive header cut short"},
        {"no allocation section", noalloc, "archive without its allocation section"},
        {"no data section", nodata, "archive without its data section"},
        {"another magic", fakefile("BMD0", 20), "not an archive"},
    };
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.name);
        tavrik::core::result<container> a = readarchive(inmemory(c.file));
        ASSERT_FALSE(a);
        EXPECT_EQ(a.error().text, c.error);
    }
}
