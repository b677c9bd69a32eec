// The visibility animation: its bits in frame-major order, wrapping, the nodes it does not list,
// a size field that does not match its counts, and the two real ones in the samples' archive.
#include "animtest.h"
#include "ds/anim/evaluate.h"
#include "support/samples.h"

using namespace tavrik::ds;

TEST(evaluatevisibility, bits)
{
    // 3 frames of 11 nodes: 33 bits, so that the last frame's last node is bit 0 of word 1
    wvisibility w;
    w.shown.assign(3, std::vector<bool>(11, false));
    w.shown[0][0] = w.shown[1][5] = w.shown[2][10] = true;
    w.shown[1][10] = w.shown[2][0] = true;
    animfile f = readgood(visfile(w));
    ASSERT_EQ(f.visibilities.size(), 1u);
    const visibilityanim& a = f.visibilities[0];
    EXPECT_EQ(a.framecount, 3);
    EXPECT_EQ(a.nodecount, 11);
    ASSERT_EQ(a.bits.size(), 2u);
    EXPECT_EQ(a.bits[1], 1u);
    for (int frame = -3; frame < 6; ++frame)
        for (std::size_t n = 0; n < 11; ++n) {
            const std::size_t f3 = static_cast<std::size_t>((frame % 3 + 3) % 3);
            EXPECT_EQ(evaluatevisibility(a, n, frame), w.shown[f3][n])
                << "frame " << frame << " node " << n;
        }
    EXPECT_FALSE(evaluatevisibility(a, 11, 0)) << "a node it does not list";

    wvisibility none;
    animfile empty = readgood(visfile(none));
    ASSERT_EQ(empty.visibilities.size(), 1u);
    EXPECT_FALSE(evaluatevisibility(empty.visibilities[0], 0, 0)) << "no frames";
}

TEST(readvisibility, damagedskipped)
{
    wvisibility w;
    w.shown.assign(5, std::vector<bool>(9, true)); // 45 bits: two words
    struct damagecase {
        const char* name;
        std::int32_t size;
        std::string why;
    };
    const damagecase cases[] = {
        {"size of one word short", 16,
         "its size field says 16 bytes, where 5 frames of 9 nodes take 20"},
        {"size of one word more", 24,
         "its size field says 24 bytes, where 5 frames of 9 nodes take 20"},
        {"size of the header alone", 12,
         "its size field says 12 bytes, where 5 frames of 9 nodes take 20"},
    };
    for (const damagecase& c : cases) {
        SCOPED_TRACE(c.name);
        w.size = c.size;
        EXPECT_EQ(skipline(visfile(w)), "animation 'anim' at 0x44 skipped: " + c.why);
    }

    // counts that would need more bits than the file holds, with a size field that agrees
    w.size = -1;
    bytes file = visfile(w);
    set16at(file, 0x44 + 4, 4000);
    set16at(file, 0x44 + 6, 16);
    set16at(file, 0x44 + 8, 12 + 4 * 2000);
    EXPECT_EQ(skipline(file), "animation 'anim' at 0x44 skipped: bits past the end of the file");
    bytes magic = visfile(w);
    magic[0x44] = 'J';
    EXPECT_EQ(skipline(magic), "animation 'anim' at 0x44 skipped: not a visibility animation");
}

// The two real visibility animations: their counts, and how often their visible sets change.
TEST(readvisibility, samples)
{
    TAVRIK_NEED_SAMPLES();
    struct realcase {
        const char* member;
        const char* name;
        int frames, nodes, changes;
    };
    const realcase cases[] = {{"show.narc/11", "kurotama", 601, 42, 60},
                              {"show.narc/19", "ari_start", 231, 9, 4}};
    for (const realcase& c : cases) {
        SCOPED_TRACE(c.member);
        const bytes data = samplebytes(c.member);
        ASSERT_FALSE(data.empty());
        animfile f = readgood(data);
        ASSERT_EQ(f.kind, animkind::visibility);
        ASSERT_EQ(f.visibilities.size(), 1u);
        EXPECT_TRUE(f.skipped.empty());
        const visibilityanim& a = f.visibilities[0];
        EXPECT_EQ(a.name, c.name);
        EXPECT_EQ(a.framecount, c.frames);
        EXPECT_EQ(a.nodecount, c.nodes);
        int changes = 0;
        for (int frame = 1; frame < a.framecount; ++frame) {
            bool differs = false;
            for (std::size_t n = 0; n < static_cast<std::size_t>(a.nodecount); ++n)
                differs = differs ||
                          evaluatevisibility(a, n, frame) != evaluatevisibility(a, n, frame - 1);
            changes += differs;
        }
        EXPECT_EQ(changes, c.changes);
    }
}
