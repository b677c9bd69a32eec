// The dictionary writer: names made to fit, names refused, and the name search tree, which the
// DS's own tools built in every sample file and which finds every name as the games search.
#include <gtest/gtest.h>

#include <random>

#include "core/bytestream.h"
#include "core/fileheader.h"
#include "ds/import/dictionary.h"
#include "support/samples.h"

using namespace tavrik;

namespace
{

// The entry of `name` as the games find it: down from the root's left while the bits tested
// fall, then the name at the node reached compared whole.
int lookup(const std::vector<std::uint8_t>& tree, const std::vector<std::string>& names,
           const std::string& name)
{
    // Bits count from the low bit of the first byte: bit 10 is bit 2 of byte 1. Past the name's
    // end a bit reads as 0, as if the name were padded with zeros.
    auto bit = [&](unsigned b) { return b / 8 < name.size() ? name[b / 8] >> (b % 8) & 1 : 0; };
    std::size_t from = 0, at = tree[1];
    // A node is four bytes: the bit it tests, its left and right links, and its entry. A link to a
    // node whose bit is not lower ends the walk, so the loop can't go round for ever.
    while (tree[4 * from] > tree[4 * at]) {
        from = at;
        at = bit(tree[4 * at]) ? tree[4 * at + 2] : tree[4 * at + 1];
    }
    const std::size_t entry = tree[4 * at + 3];
    // The walk ends at some node even for a name the tree lacks, so the whole comparison decides.
    // The range check comes first, since it guards the index into names.
    return entry < names.size() && names[entry] == name ? int(entry) : -1;
}

// The order says which entry each node after the root is made for; here node k + 1 is made for
// name k.
std::vector<std::size_t> inorder(std::size_t n)
{
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    return order;
}

} // namespace

TEST(fitname, cuts)
{
    struct cut {
        const char* name;
        std::string in, out;
    };
    // The two-byte character decides the last three: after 15 letters it would end at byte 17 and
    // goes whole, after 14 it ends at 16 and stays, and after 13 it leaves room for one x.
    const cut cases[] = {
        {"short", "wall", "wall"},
        {"sixteen", "abcdefghijklmnop", "abcdefghijklmnop"},
        {"seventeen", "abcdefghijklmnopq", "abcdefghijklmnop"},
        {"a character across the cut", "abcdefghijklmno\xc3\xa9", "abcdefghijklmno"},
        {"a character ending at 16", "abcdefghijklmn\xc3\xa9xyz", "abcdefghijklmn"},
        {"a character before 16", "abcdefghijklm\xc3\xa9xyz", "abcdefghijklm\xc3\xa9x"},
    };
    for (const cut& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ds::fitname(c.in), c.out);
        // A cut name must also pass the writer's own check, which half a character left at the end
        // would fail.
        EXPECT_FALSE(ds::badname(std::vector<std::string>{ds::fitname(c.in)}));
    }
}

TEST(badname, refuses)
{
    using names = std::vector<std::string>;
    EXPECT_FALSE(ds::badname(names{"a", "b", "abcdefghijklmnop"}));
    EXPECT_EQ(*ds::badname(names{"a", ""}), "a name is empty");
    EXPECT_EQ(*ds::badname(names{"abcdefghijklmnopq"}),
              "'abcdefghijklmnopq' is longer than 16 bytes");
    EXPECT_EQ(*ds::badname(names{"a", "b", "a"}), "'a' is named twice");
    // This name is exactly 16 bytes, so its length is not the reason: 0xE9 opens a UTF-8 sequence
    // that nothing continues.
    EXPECT_TRUE(ds::badname(names{"abcdefghijklmno\xe9"}));
}

// Random names, some alike for long stretches, all found where they are.
TEST(nametree, findsevery)
{
    std::mt19937 random(3);
    std::vector<std::string> names;
    // Links are single bytes, so 255 names and the root, 256 nodes in all, are the most a tree can
    // number.
    while (names.size() < 255) {
        std::string n = names.size() % 3 ? "tex_" : "";
        // With the prefix the length drawn is 1 to 12, and a draw of 4 or less leaves just "tex_".
        // Such repeats are dropped below, and the loop draws again.
        const std::size_t length = 1 + random() % (16 - n.size());
        while (n.size() < length)
            n.push_back(char('0' + random() % 75));
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{17}, names.size()}) {
        SCOPED_TRACE(n);
        const std::vector<std::string> some(names.begin(), names.begin() + std::ptrdiff_t(n));
        const std::vector<std::uint8_t> tree = ds::nametree(some, inorder(n));
        // Four bytes for the root and for each name: 255 names make 1024 bytes.
        ASSERT_EQ(tree.size(), 4 * (n + 1));
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(lookup(tree, some, some[i]), int(i)) << some[i];
        // The random names use the characters '0' to 'z', so none can hold this one's space.
        EXPECT_EQ(lookup(tree, some, "not there"), -1);
    }
}

TEST(writedictionary, layout)
{
    const std::vector<std::string> names = {"one", "two"};
    const std::vector<std::uint8_t> entries = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<std::uint8_t> d = ds::writedictionary(names, 4, entries);
    // The header, three tree nodes, the entries' header, two entries of 4 bytes and two names of
    // 16 come to 64 bytes.
    ASSERT_EQ(d.size(), 8 + 12 + 4 + 8 + 32u);
    EXPECT_EQ(d[1], 2);                   // the count
    EXPECT_EQ(d[2] | d[3] << 8, 64);      // its size
    EXPECT_EQ(d[6] | d[7] << 8, 20);      // the entries' header
    EXPECT_EQ(d[20] | d[21] << 8, 4);     // the entry size
    EXPECT_EQ(d[22] | d[23] << 8, 4 + 8); // the names, from the entries' header
    EXPECT_EQ(std::vector<std::uint8_t>(d.begin() + 24, d.begin() + 32), entries);
    EXPECT_EQ(std::string(d.begin() + 32, d.begin() + 35), "one");
    EXPECT_EQ(std::string(d.begin() + 48, d.begin() + 51), "two");
}

// The texture and palette dictionaries of every sample's texture block: their trees, built
// again from their names in the order their nodes were made, are the trees the files hold.
TEST(nametree, samples)
{
    TAVRIK_NEED_SAMPLES();
    int checked = 0;
    for (const char* file : {"ball.tavrik", "tower.tavrik", "phoenix.tavrik", "musicbox.tavrik",
                             "dragon.tavrik", "lamp.tavrik", "clock.nsbtx"}) {
        SCOPED_TRACE(file);
        const std::vector<std::uint8_t> bytes = samplebytes(file);
        ASSERT_FALSE(bytes.empty());
        core::bytestream s{bytes};
        std::vector<std::uint32_t> blocks = {core::btx0block};
        if (bytes[1] == 'M' && bytes[2] == 'D') {
            ASSERT_EQ(core::readbmd0header(s, blocks), core::headerfault::none);
        }
        for (std::uint32_t at : blocks) {
            // The size check has to come first: the tag and the offset at 0x34 are read without
            // another check.
            if (!core::fits(at, 0x3C, bytes.size()) ||
                std::string(bytes.begin() + at, bytes.begin() + at + 4) != "TEX0")
                continue;
            // The texture dictionary starts at 0x3C of the block, while the palette dictionary is
            // found through a 16-bit little-endian offset from the block's start.
            const std::size_t paldict = at + (bytes[at + 0x34] | bytes[at + 0x35] << 8);
            for (std::size_t dict : {std::size_t(at) + 0x3C, paldict}) {
                const std::size_t n = bytes[dict + 1];
                const std::size_t entries = dict + (bytes[dict + 6] | bytes[dict + 7] << 8);
                const std::size_t unit = bytes[entries] | bytes[entries + 1] << 8;
                const std::size_t namesat =
                    entries + (bytes[entries + 2] | bytes[entries + 3] << 8);
                ASSERT_TRUE(core::fits(namesat, 16 * n, bytes.size()));
                ASSERT_GT(unit, 0u);
                std::vector<std::string> names;
                for (std::size_t i = 0; i < n; ++i) {
                    std::string name(bytes.begin() + std::ptrdiff_t(namesat + 16 * i),
                                     bytes.begin() + std::ptrdiff_t(namesat + 16 * i + 16));
                    // A name of the full 16 bytes has no zero; find then gives npos, and substr
                    // keeps the whole name.
                    names.push_back(name.substr(0, name.find('\0')));
                }
                const std::vector<std::uint8_t> tree(bytes.begin() + std::ptrdiff_t(dict + 8),
                                                     bytes.begin() +
                                                         std::ptrdiff_t(dict + 8 + 4 * (n + 1)));
                std::vector<std::size_t> order;
                // Node 0 is the root and stands for no name, so it is skipped. Nodes holding
                // entries 2, 0, 1 give the order 2, 0, 1.
                for (std::size_t k = 1; k <= n; ++k)
                    order.push_back(tree[4 * k + 3]);
                EXPECT_EQ(ds::nametree(names, order), tree);
                ++checked;
            }
        }
    }
    // A file with no texture block is passed over quietly, so this count is what shows that the
    // comparison ran: two dictionaries for each of seven files.
    EXPECT_EQ(checked, 14);
}
