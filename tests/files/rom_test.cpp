// ROM images from the fixture writer: the header CRC, overlays, the file system's paths, and
// damaged tables that must neither hang nor hide the rest.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/numbers.h"
#include "files/container.h"
#include "hostile.h"
#include "support/filestest.h"

using namespace tavrik::files;

namespace
{

using lines = std::vector<std::string>;

std::uint32_t word(const bytes& b, std::size_t at)
{
    // The fields are little-endian. The top byte is widened before its shift, since 0x80 or more
    // shifted by 24 would not fit an int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// The header's CRC made to hold again after a change.
bytes resealed(bytes rom)
{
    // The CRC lies right after the 0x15E bytes it covers, so storing it does not change what it
    // was taken over.
    set16(rom, 0x15E, romcrc(rom, 0x15E));
    return rom;
}

wrom smallrom()
{
    wrom r;
    r.overlays = {bytes(40, 0xAA), bytes(8, 0xBB)};
    r.root = {wfolder("a", {wfolder("0", {wfile("1", writenarc({fakefile("BMD0", 12)})),
                                          wfile("2", lz10(fakefile("BTX0", 100)))})}),
              wfile("top.tavrik", fakefile("BMD0", 4)), wfolder("empty", {})};
    return r;
}

// The ROM image `b` is, as the gate reads one: none with "" in `error` when its header says it is
// none, else with why it cannot be read.
std::optional<container> romof(const bytes& b, std::string& error)
{
    const region r = inmemory(b);
    tavrik::core::result<bool> is = isrom(r);
    error = is ? "" : is.error().text;
    if (!is || !*is) return std::nullopt;
    tavrik::core::result<container> c = readrom(r);
    if (!c) error = c.error().text;
    return std::move(c).value();
}

} // namespace

TEST(crc16, knownvalue)
{
    // An array of characters and not a string literal, whose closing zero would enter the CRC.
    const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // CRC-16/MODBUS of "123456789"
    EXPECT_EQ(crc16(digits), 0x4B37);
}

TEST(readrom, filesystem)
{
    const bytes rom = writerom(smallrom());
    std::string error;
    std::optional<container> c = romof(rom, error);
    ASSERT_TRUE(c) << error;
    EXPECT_TRUE(c->rom);
    EXPECT_TRUE(c->damage.empty());
    // the overlays, file numbers 0 and 1, are not files of the file system
    EXPECT_EQ(walklines(*c), (lines{"archive 76 plain a/0/1", "model 16 plain a/0/1/0",
                                    "textures 104 lz10 a/0/2", "model 8 plain top.tavrik"}));
    EXPECT_EQ(folderpaths(*c), (lines{"", "a", "a/0", "empty"}));
    EXPECT_EQ(c->entries[2].number, 2u);
    EXPECT_EQ(c->entries[0].number, 3u);
}

TEST(readrom, notarom)
{
    const bytes rom = writerom(smallrom());
    bytes badcrc = rom;
    badcrc[0x15E] ^= 1;
    bytes fntpast = rom;
    // 0x44 holds the name table's size. The whole image's length, counted from the table's start,
    // runs past the end.
    set32(fntpast, 0x44, std::uint32_t(rom.size()));
    bytes cut = rom;
    // This leaves one of the CRC's two bytes.
    cut.resize(0x15F);
    struct notcase {
        const char* name;
        bytes file;
        const char* error; // "" for no ROM image without a reason
    };
    const notcase cases[] = {
        {"header CRC off by one bit", badcrc, ""},
        {"name table past the end", resealed(fntpast),
         "its header CRC holds but its file tables lie past its end"},
        {"header cut short", cut, ""},
        {"an archive", writenarc({fakefile("BMD0", 400)}), ""},
    };
    for (const notcase& c : cases) {
        SCOPED_TRACE(c.name);
        // A value set beforehand shows that the error is cleared when there is no reason to give.
        std::string error = "unset";
        EXPECT_FALSE(romof(c.file, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(readrom, damagedtables)
{
    const bytes rom = writerom(smallrom());
    const std::size_t fnt = word(rom, 0x40), fat = word(rom, 0x48);
    // folders: root, a, a/0, empty; files 2 (a/0/1), 3 (a/0/2), 4 (top.tavrik)... numbered
    // folder by folder: root's top.tavrik is 2, a/0's files 3 and 4
    bytes filepast = rom;
    // Entries are 8 bytes, start then end, so this moves the end of file 2 to one byte past the
    // image.
    set32(filepast, fat + 8 * 2 + 4, std::uint32_t(rom.size() + 1));
    bytes loop = rom;
    // 0x81 is the folder bit 0x80 plus a name length of 1. The folder's number follows the name,
    // hence the 2 added below, and 0xF000 is the root.
    const bytes sub = {0x81, '0'}; // folder a's entry of its folder 0
    set16(loop,
          std::size_t(std::search(rom.begin(), rom.end(), sub.begin(), sub.end()) - rom.begin()) +
              2,
          0xF000);
    bytes shorttable = rom;
    // Four folder entries of 8 bytes take 32, which leaves 8 bytes, too few for the names.
    set32(shorttable, 0x44, 40);
    bytes overlay = rom;
    // A folder's entry holds its first file number at byte 4. Zero there for folder 2, a/0,
    // numbers its files 0 and 1, which belong to the overlays.
    set16(overlay, fnt + 8 * 2 + 4, 0);
    struct damagecase {
        const char* name;
        bytes file;
        lines out;
    };
    const damagecase cases[] = {
        {"file ends past the image",
         filepast,
         {"archive 76 plain a/0/1", "model 16 plain a/0/1/0", "textures 104 lz10 a/0/2",
          "! top.tavrik: bytes " + tavrik::core::hex(word(rom, fat + 16)) + " to " +
              tavrik::core::hex(rom.size() + 1) + " lie outside the image's " +
              std::to_string(rom.size())}},
        {"folder pointing at the root",
         loop,
         {"model 8 plain top.tavrik",
          "! : name table: 'a/0': folder number 0xF000 reached twice (a loop)"}},
        {"names past the table",
         shorttable,
         {"! : name table: 'a': its names run past the table",
          "! : name table: its names run past the table"}},
        {"files numbered as overlays",
         overlay,
         {"model 8 plain top.tavrik", "! a/0/1: file number 0 is an overlay's",
          "! a/0/2: file number 1 is an overlay's"}},
    };
    for (const damagecase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The changed size at 0x44 breaks the header CRC, and without a new one the file would not
        // count as a ROM image.
        std::optional<container> got = romof(resealed(c.file), error);
        ASSERT_TRUE(got) << error;
        EXPECT_EQ(walklines(*got), c.out);
    }
}

TEST(readrom, nametablesthatnameonefileoverandover)
{
    const bytes file = fakefile("BMD0", 8);
    struct bombcase {
        const char* name;
        bytes rom;
        std::string bound;
    };
    const bombcase cases[] = {
        {"long paths", nametablebomb(file, 30, 127, 2, 0x10000),
         "name table: its paths come to more than 16 MiB: the rest are left out"},
        {"many names", nametablebomb(file, 0, 1, 3, 0x10000),
         "name table: more than 65536 files named: the rest are left out"},
    };
    for (const bombcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::optional<container> got = romof(c.rom, error);
        ASSERT_TRUE(got) << error;
        ASSERT_FALSE(got->damage.empty());
        EXPECT_EQ(got->damage.back().text, c.bound);
        // what was read up to the bound is kept, within it
        std::uint64_t paths = 0;
        for (const entry& e : got->entries)
            paths += pathof(*got, e).size();
        EXPECT_GT(got->entries.size(), 1000u);
        EXPECT_LE(got->entries.size(), maxnamed);
        EXPECT_LE(paths, maxpathbytes);
    }
}
