// Archives and ROM images written again with members changed: nothing changed gives the
// original back byte for byte; a change keeps every other member's bytes, the tables and the
// header CRC readable, each file at its alignment and the image padded as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>

#include "core/numbers.h"
#include "files/opencontainer.h"
#include "files/rebuild.h"
#include "support/filestest.h"
#include "support/samples.h"

using namespace tavrik::files;

namespace
{

using lines = std::vector<std::string>;

std::uint32_t word(const bytes& b, std::size_t at)
{
    // The top byte is widened before its shift because a byte is promoted to int, and 0x80 << 24
    // would not fit one. The length is not checked: `at + 3` must lie inside `b`.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// A file that does not open is recorded as a failure here and an empty container returned, so the
// caller runs on with no entries instead of dereferencing a failed result.
container opened(const bytes& b)
{
    tavrik::core::result<fileinfo> f = peekfile(inmemory(b));
    tavrik::core::result<container> c = f ? opencontainer(*f) : f.error();
    EXPECT_TRUE(c) << c.error().text;
    return c ? *c : container{};
}

// The archive written again, or "" and why not in `error`.
bytes archiveof(const bytes& archive, const std::vector<change>& changes, std::string& error)
{
    tavrik::core::result<buffer> b = rebuildarchive(opened(archive), changes);
    error = b ? "" : b.error().text;
    return b ? *b : bytes{};
}

// The same for a ROM image, with where each change went.
bytes romof(const bytes& rom, const std::vector<change>& changes, std::vector<placed>& where,
            std::string& error)
{
    bytes out;
    // The image arrives through this sink, so its pieces are appended in the order they come. It
    // returns true for each, so a failed rebuild has its cause in rebuildrom and not here.
    const sink into = [&](std::span<const std::uint8_t> b) {
        out.insert(out.end(), b.begin(), b.end());
        return true;
    };
    tavrik::core::result<std::vector<placed>> r = rebuildrom(opened(rom), changes, into);
    error = r ? "" : r.error().text;
    where = r ? *r : std::vector<placed>{};
    // What the sink took before a failure is dropped and `where` is emptied too, so a test can
    // read an empty image as a refusal, with the reason in `error`.
    return r ? out : bytes{};
}

// Each entry's path and bytes, by path.
std::map<std::string, bytes> members(const container& c)
{
    // Keyed by path, two containers compare equal whatever order their entries stand in.
    std::map<std::string, bytes> out;
    for (const entry& e : c.entries)
        out[pathof(c, e)] = *readat(e.bytes, 0, e.bytes.size);
    return out;
}

// The members of `after` are those of `before` but for `changed`, which holds `now`.
void sameexcept(const bytes& before, const bytes& after, const std::string& changed,
                const bytes& now)
{
    std::map<std::string, bytes> want = members(opened(before));
    // `changed` must already name a member, else the assignment below would add one and the
    // comparison would fail for the wrong reason. The ASSERT leaves this helper, not the test that
    // called it.
    ASSERT_TRUE(want.count(changed));
    want[changed] = now;
    const container c = opened(after);
    EXPECT_TRUE(c.damage.empty());
    EXPECT_EQ(members(c), want);
    // Offsets count from the start of the container's data, so the check holds wherever that data
    // begins in the file.
    for (const entry& e : c.entries)
        EXPECT_EQ((e.bytes.offset - c.data.offset) % (c.rom ? 0x200 : 4), 0u) << pathof(c, e);
}

// The result is four bytes longer than `size`, as the letters come on top: pattern(5, 1) has 9
// bytes and pattern(1020, 5) has 1024. The letters are kept so the file is still recognised; the
// seed keeps two files of one size from passing for each other.
bytes pattern(std::size_t size, std::uint8_t seed)
{
    bytes b = fakefile("BMD0", size);
    for (std::size_t k = 4; k < b.size(); ++k)
        b[k] = std::uint8_t(b[k] * 7 + seed);
    return b;
}

// The overlay takes file number 0, then numbers run folder by folder from the root: top.tavrik is
// 1, empty 2, a/1 3 and a/2 4. The entries stand in another order, with a/1 and a/2 ahead of
// top.tavrik. Tests below rely on both, so a file added here shifts their numbers.
wrom smallrom()
{
    wrom r;
    r.overlays = {bytes(40, 0xAA)};
    r.root = {wfolder("a", {wfile("1", writenarc({pattern(30, 1), pattern(3, 2)})),
                            wfile("2", lz10(fakefile("BTX0", 100)))}),
              wfile("top.tavrik", pattern(1000, 3)), wfile("empty", {})};
    return r;
}

} // namespace

TEST(rebuildarchive, unchangedasitwas)
{
    // The unnamed members have 9, 0 and 6 bytes, so there is fill up to the next multiple of 4.
    // That fill must come back as it was, since whole archives are compared.
    std::vector<std::pair<std::string, bytes>> cases = {
        {"unnamed, members of odd sizes", writenarc({pattern(5, 1), {}, pattern(2, 2)})},
        {"named, in folders",
         writenarc(std::vector<wentry>{wfolder("d", {wfile("x.tavrik", pattern(9, 3))}),
                                       wfile("y", pattern(1, 4))})},
        {"empty", writenarc(std::vector<bytes>{})},
    };
    // A sample that comes back empty is left out, and the test then rests on the archives made
    // above.
    for (const char* name : {"show.narc", "lobby.narc", "effects.narc"})
        if (bytes b = samplebytes(name); !b.empty()) cases.push_back({name, b});
    for (const auto& [name, archive] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_EQ(archiveof(archive, {}, error), archive) << error;
    }
}

TEST(rebuildarchive, changedmember)
{
    const bytes unnamed = writenarc({pattern(5, 1), pattern(30, 2), pattern(7, 3)});
    // Files of the root are numbered before those of its folders: y is 0, d/x 1 and d/z 2, hence
    // the number 2 for d/z in the cases.
    const bytes named = writenarc(std::vector<wentry>{
        wfolder("d", {wfile("x.tavrik", pattern(9, 3)), wfile("z", pattern(2, 5))}),
        wfile("y", pattern(1, 4))});
    struct changecase {
        const char* name;
        bytes archive;
        std::uint32_t number;
        std::string path;
        bytes now;
    };
    // With the letters counted, member 0 grows from 9 bytes to 305, member 1 goes from 34 to none
    // and member 2 from 11 to 10. The first two shift the members behind them, whose table entries
    // must then follow.
    const changecase cases[] = {
        {"grown", unnamed, 0, "0", pattern(301, 9)},
        {"shrunk to nothing", unnamed, 1, "1", {}},
        {"the last, of odd size", unnamed, 2, "2", pattern(6, 7)},
        {"named, in a folder", named, 2, "d/z", pattern(77, 8)},
    };
    for (const changecase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const bytes out = archiveof(c.archive, {{c.number, c.now}}, error);
        ASSERT_FALSE(out.empty()) << error;
        // The word at 8 is the archive's own record of its length, which must follow the new size.
        EXPECT_EQ(word(out, 8), out.size());
        sameexcept(c.archive, out, c.path, c.now);
    }
    // the real archives: their members, one replaced, read as before
    const bytes lobby = samplebytes("lobby.narc");
    if (lobby.empty()) return;
    std::string error;
    const bytes out = archiveof(lobby, {{127, pattern(5000, 1)}}, error);
    sameexcept(lobby, out, "127", pattern(5000, 1));
    // Member 127 had 1168 bytes and the new one has 5004. Both are multiples of 4, so fill plays
    // no part and the archive grows by exactly 3836.
    EXPECT_EQ(out.size(), lobby.size() + 5004 - 1168);
}

TEST(rebuildarchive, sharedbytesstayshared)
{
    // members 0 and 2 share their bytes, as some archives store equal members
    bytes archive = writenarc({pattern(8, 1), pattern(12, 2), pattern(8, 1)});
    // The entries follow the 16-byte file header and the table's own 12 bytes. An entry is a start
    // and an end of 4 bytes each, so member 2's is at 16 and its end at 20. The range 0 to 12
    // written there is member 0's.
    const std::size_t table = 16 + 12;
    set32(archive, table + 16, 0);
    set32(archive, table + 20, 12);
    std::string error;
    const bytes out = archiveof(archive, {{1, pattern(40, 3)}}, error);
    const container c = opened(out);
    ASSERT_EQ(c.entries.size(), 3u);
    EXPECT_EQ(c.entries[0].bytes.offset, c.entries[2].bytes.offset);
    // The shared bytes count once, 12, beside the 44 of the new member 1. Written for both members
    // they would bring the data to 68.
    EXPECT_EQ(c.data.size, 12u + 44);
}

TEST(rebuildarchive, refused)
{
    bytes cut = writenarc({pattern(8, 1), pattern(12, 2)});
    set32(cut, 16 + 12 + 12, 400); // member 1 ends past the data
    const bytes fine = writenarc({pattern(8, 1)});
    struct refusedcase {
        const char* name;
        bytes archive;
        std::vector<change> changes;
        std::string error;
    };
    // In the first case the change is to member 0 while the bad range is member 1's: a member left
    // alone must still stop the rebuild, as its bytes have to be copied.
    const refusedcase cases[] = {
        {"a member past the data",
         cut,
         {{0, {1}}},
         "cannot be rebuilt: member 1 bytes 0xc to 0x190 lie outside the archive's data of 28"},
        {"no such member", fine, {{3, {1}}}, "member number 3 not found"},
        {"one member twice", fine, {{0, {1}}, {0, {2}}}, "member number 0 changed twice"},
    };
    for (const refusedcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_TRUE(archiveof(c.archive, c.changes, error).empty());
        EXPECT_EQ(error, c.error);
    }
}

TEST(rebuildrom, unchangedasitwas)
{
    wrom compact = smallrom();
    compact.compact = true;
    bytes padded = writerom(smallrom());
    // The 0xFF tail is named by no file, yet it must come back at its full length.
    padded.resize(std::bit_ceil(padded.size()), 0xFF);
    for (const auto& [name, rom] :
         std::vector<std::pair<const char*, bytes>>{{"0x200-aligned", writerom(smallrom())},
                                                    {"4-aligned", writerom(compact)},
                                                    {"padded to a power of two", padded}}) {
        SCOPED_TRACE(name);
        std::string error;
        std::vector<placed> where;
        EXPECT_EQ(romof(rom, {}, where, error), rom) << error;
    }
}

TEST(rebuildrom, changedfile)
{
    const bytes rom = writerom(smallrom());
    const container c = opened(rom);
    // A path not found gives 0, the overlay's number, which rebuildrom refuses. A misspelt path
    // thus fails its case instead of changing another file.
    auto numberof = [&](const std::string& path) {
        for (const entry& e : c.entries)
            if (pathof(c, e) == path) return e.number;
        return std::uint32_t(0);
    };
    auto startof = [&](const std::string& path) {
        for (const entry& e : c.entries)
            if (pathof(c, e) == path) return e.bytes.offset;
        return std::uint64_t(0);
    };
    bytes padded = rom;
    padded.resize(std::bit_ceil(rom.size()), 0xFF);
    // its size in use covers the whole image, which then has no padding and none is added
    struct changecase {
        const char* name;
        bytes rom;
        std::string path;
        bytes now;
        bool moved;
        std::size_t length; // of the image written
    };
    // top.tavrik has 1004 bytes in two blocks of 0x200, so its room is 1024: pattern(1020, 5)
    // fills it exactly and pattern(1021, 5), at 1025, has to move. A moved file adds just its own
    // length to the unpadded image. The padded one keeps its length while the file fits the tail,
    // and otherwise grows to the next power of two.
    const changecase cases[] = {
        {"smaller, in place", rom, "top.tavrik", pattern(10, 5), false, rom.size()},
        {"up to its room, in place", rom, "top.tavrik", pattern(1020, 5), false, rom.size()},
        {"past its room, moved", rom, "top.tavrik", pattern(1021, 5), true, rom.size() + 1025},
        {"a file that had no bytes, moved", rom, "empty", pattern(3, 6), true, rom.size() + 7},
        {"moved into the padding", padded, "a/1", pattern(3000, 7), true, padded.size()},
        {"moved past the padding", padded, "a/1", pattern(40000, 7), true,
         std::bit_ceil(rom.size() + 40004)},
    };
    for (const changecase& k : cases) {
        SCOPED_TRACE(k.name);
        std::string error;
        std::vector<placed> where;
        const bytes out = romof(k.rom, {{numberof(k.path), k.now}}, where, error);
        ASSERT_FALSE(out.empty()) << error;
        sameexcept(k.rom, out, k.path, k.now);
        EXPECT_EQ(out.size(), k.length);
        ASSERT_EQ(where.size(), 1u);
        EXPECT_EQ(where[0].moved, k.moved);
        // A moved file goes to the end of the part in use. That is rom.size() for the padded image
        // as well, so its padding is written over and not skipped.
        EXPECT_EQ(where[0].start, k.moved ? rom.size() : startof(k.path));
        // The size in use grows to cover a moved file but does not shrink for one written in
        // place: pattern(1021, 5) makes it rom.size() + 1025, pattern(10, 5) leaves it.
        EXPECT_EQ(word(out, 0x80),
                  std::max<std::uint64_t>(word(rom, 0x80), where[0].start + k.now.size()));
        // the programs, the name table, the overlay table and the overlay as they were
        const std::size_t fat = word(rom, 0x48);
        // Pairs of offset and length, taken from the original and compared at the same offsets, so
        // a part that moved would fail as well. The last two are the overlay's bytes, between its
        // table entry's start and end, and that entry itself.
        for (const auto& [at, size] : std::vector<std::pair<std::size_t, std::size_t>>{
                 {word(rom, 0x20), word(rom, 0x2C)},
                 {word(rom, 0x30), word(rom, 0x3C)},
                 {word(rom, 0x40), word(rom, 0x44)},
                 {word(rom, 0x50), word(rom, 0x54)},
                 {word(rom, fat), word(rom, fat + 4) - word(rom, fat)},
                 {fat, 8}}) {
            SCOPED_TRACE(at);
            EXPECT_TRUE(std::equal(rom.begin() + std::ptrdiff_t(at),
                                   rom.begin() + std::ptrdiff_t(at + size),
                                   out.begin() + std::ptrdiff_t(at)));
        }
        // If the image goes on past the changed file its last byte is fill, else it is the file's
        // own. `now` must not be empty here, as its last byte is read.
        EXPECT_EQ(out.back(), out.size() > where[0].start + k.now.size() ? 0xFF : k.now.back());
    }
}

TEST(rebuildrom, sharedbytesmoved)
{
    bytes rom = writerom(smallrom());
    const container c = opened(rom);
    // file a/2 made to share the bytes of top.tavrik
    const std::uint32_t top = c.entries[2].number, other = c.entries[1].number;
    const std::size_t fat = word(rom, 0x48);
    set32(rom, fat + 8 * other, word(rom, fat + 8 * top));
    set32(rom, fat + 8 * other + 4, word(rom, fat + 8 * top + 4));
    set16(rom, 0x15E, romcrc(rom, 0x15E));
    std::string error;
    std::vector<placed> where;
    // The new 8 bytes would fit in place, but a/2 points at the same bytes and would change with
    // them. So the file has to move, and a/2 must still read as the old 1004.
    const bytes out = romof(rom, {{top, pattern(4, 1)}}, where, error);
    ASSERT_EQ(where.size(), 1u) << error;
    EXPECT_TRUE(where[0].moved);
    sameexcept(rom, out, "top.tavrik", pattern(4, 1));
}

TEST(rebuildrom, refused)
{
    const bytes rom = writerom(smallrom());
    std::string error;
    std::vector<placed> where;
    // Number 0 has a table entry, but it is the overlay's and no path leads to it.
    EXPECT_TRUE(romof(rom, {{0, {1}}}, where, error).empty());
    EXPECT_EQ(error, "file number 0 is no file of its file system");
    EXPECT_TRUE(romof(rom, {{2, {1}}, {2, {1}}}, where, error).empty());
    EXPECT_EQ(error, "file number 2 changed twice");
    // a file past the end of the image, which the image grown would come to hold
    bytes past = rom;
    const std::size_t fat = word(rom, 0x48);
    // File 4 is a/2. The 5000 bytes given to file 1 would be added at the old end and reach beyond
    // rom.size() + 0x300, so the bad range would look valid in the grown image. It has to be
    // checked against the size before the change.
    set32(past, fat + 8 * 4, std::uint32_t(rom.size() + 0x200));
    set32(past, fat + 8 * 4 + 4, std::uint32_t(rom.size() + 0x300));
    set16(past, 0x15E, romcrc(past, 0x15E));
    EXPECT_TRUE(romof(past, {{1, bytes(5000, 1)}}, where, error).empty());
    EXPECT_EQ(error, "cannot be rebuilt: file a/2 bytes " + tavrik::core::hex(rom.size() + 0x200) +
                         " to " + tavrik::core::hex(rom.size() + 0x300) +
                         " lie outside the image's " + std::to_string(rom.size()));
}
