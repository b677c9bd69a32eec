// The animation file's header and blocks, every cut of a small file of each kind, and the frame
// counts at the ends of their range.
#include <climits>

#include "animtest.h"
#include "ds/anim/evaluate.h"

using namespace tavrik::ds;

namespace
{

// A small file of each kind whose last bytes are data that its animation needs.
struct kindcase {
    // Serves as the trace label, and must equal the name that infoof gives for the kind.
    const char* name;
    animkind kind;
    bytes file;
};

std::vector<kindcase> everykind()
{
    wjoint j;
    j.frames = 3;
    // Pivot 0 at +1 with A = 1 and B = 0 is the identity, as is the basis record below, so both
    // tables are filled with valid rotations.
    j.pivots = {{0x20, 0x1000, 0}};
    j.bases = {basisrecord({1, 0, 0, 0, 1, 0})};
    j.nodes.resize(2);
    // Node 0 has every part constant and node 1 has tracks, so cutting the file meets both forms
    // of record.
    j.nodes[0].flags = 0x38 | 0x100 | 0x3800;
    j.nodes[0].trans = {wpart{{4096}, 0, -1}, wpart{{0}, 0, -1}, wpart{{0}, 0, -1}};
    j.nodes[0].rot = {{0x8000}, 0, -1};
    j.nodes[0].scale = {wpart{{4096, 4096}, 0, -1}, wpart{{4096, 4096}, 0, -1},
                        wpart{{4096, 4096}, 0, -1}};
    j.nodes[1].flags = 1u << 24 | 0x10 | 0x20 | 0x1000 | 0x2000;
    j.nodes[1].trans = {wpart{{0, 4096, 8192}, jointinfo(0, 3), -1}, wpart{{0}, 0, -1},
                        wpart{{0}, 0, -1}};
    // Frame 1 reads the basis table and the other two frames the compressed one.
    j.nodes[1].rot = {{0x8000, 0, 0x8000}, jointinfo(0, 3), -1};
    j.nodes[1].scale = {wpart{{4096, 4096, 8192, 2048, 4096, 4096}, jointinfo(0, 3), -1},
                        wpart{{4096, 4096}, 0, -1}, wpart{{4096, 4096}, 0, -1}};
    wpattern p;
    p.frames = 3;
    p.texnames = {"t0", "t1"};
    p.palnames = {"p0"};
    p.mats = {{"m", {{0, 0, 0}, {2, 1, 0}}, -1}};
    wsrt s;
    s.frames = 2;
    const std::uint32_t constbit = 1u << 29;
    // Here the frame count is the low part of the info word, unlike the colour tracks, where it
    // starts at bit 16. The third part stores two numbers a frame, so two frames need four values.
    s.mats = {{"m",
               {wsrtpart{constbit, 0x1000, {}, -1}, wsrtpart{constbit, 0x1000, {}, -1},
                wsrtpart{2, 0, {0, 0x1000, 0x1000, 0}, -1}, wsrtpart{2, 0, {0, 0x800}, -1},
                wsrtpart{2, 0, {0, 0x800}, -1}}}};
    wmatanim m;
    m.frames = 4;
    m.mats = {{"m",
               {wcolpart{constbit | 0x7FFF, {}, -1}, wcolpart{4u << 16, {1, 2, 3, 4}, -1},
                wcolpart{constbit, {}, -1}, wcolpart{constbit, {}, -1},
                wcolpart{4u << 16, {0, 10, 20, 31}, -1}}}};
    wvisibility v;
    v.shown = {{true, false, true}, {false, true, true}, {true, true, false}};
    return {{"joint", animkind::joint, jointfile(j)},
            {"pattern", animkind::pattern, patternfile(p)},
            {"srt", animkind::srt, srtfile(s)},
            {"material", animkind::material, matfile(m)},
            {"visibility", animkind::visibility, visfile(v)}};
}

// Adds up all lists, so a test can ask how many animations were kept without looking at the kind.
std::size_t kept(const animfile& f)
{
    return f.joints.size() + f.patterns.size() + f.srts.size() + f.materials.size() +
           f.visibilities.size();
}

// Evaluates everything the file holds at a few frames; the sanitizers watch the reads.
void evaluateall(const animfile& f)
{
    // Frame 65535 lies beyond the frame counts of the small files and must be wrapped. The joint
    // and visibility loops use <= on purpose and ask for one node past the end.
    for (int frame : {0, 1, 2, 3, 65535}) {
        for (const jointanim& a : f.joints)
            for (std::size_t n = 0; n <= a.nodes.size(); ++n)
                evaluatenode(a, n, frame);
        for (const patternanim& a : f.patterns)
            for (std::size_t m = 0; m < a.materials.size(); ++m)
                evaluatepattern(a, m, frame);
        for (const srtanim& a : f.srts)
            for (std::size_t m = 0; m < a.materials.size(); ++m)
                evaluatesrt(a, m, frame);
        for (const materialanim& a : f.materials)
            for (std::size_t m = 0; m < a.materials.size(); ++m)
                evaluatematerial(a, m, frame);
        for (const visibilityanim& a : f.visibilities)
            for (std::size_t n = 0; n <= static_cast<std::size_t>(a.nodecount); ++n)
                evaluatevisibility(a, n, frame);
    }
}

} // namespace

TEST(readanimfile, kinds)
{
    for (const kindcase& c : everykind()) {
        SCOPED_TRACE(c.name);
        animfile f = readgood(c.file);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(tavrik::core::infoof(f.kind).name, std::string(c.name));
        EXPECT_EQ(kept(f), 1u);
        EXPECT_TRUE(f.skipped.empty());
    }
}

TEST(readanimfile, headerfailures)
{
    const bytes good = everykind()[0].file;
    // Overwrites bytes in a copy and keeps its length, so the size word in the header stays right
    // and cannot be the cause of the failure. The values must fit between the position and the
    // end.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> values) {
        bytes b = good;
        std::copy(values.begin(), values.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // One byte more with the header untouched, so only the size check can object.
    bytes longer = good;
    longer.push_back(0);
    bytes blockpast = good;
    // The first block's offset is the word at 16. It now points inside the file but leaves four
    // bytes, too few for the block's 8-byte head.
    set32(blockpast, 16, static_cast<std::uint32_t>(good.size() - 4));
    // with the byte the line is about
    struct headercase {
        const char* name;
        bytes file;
        std::string error;
        std::optional<std::size_t> offset;
    };
    // The cases follow the header: magic at 0, byte order at 4, file size at 8, header size at 12,
    // block count at 14, the block itself at 20. A file shorter than 16 bytes has no particular
    // byte to blame, so no offset is expected.
    const headercase cases[] = {
        {"empty", {}, "too short for an animation file (0 bytes)", {}},
        {"header cut",
         bytes(good.begin(), good.begin() + 15),
         "too short for an animation file (15 bytes)",
         {}},
        {"a model file", patched(0, {'B', 'M', 'D', '0'}), "not an animation file: magic 'BMD0'",
         0},
        {"unprintable magic", patched(0, {0, 1, 'A', 0xFF}),
         "not an animation file: magic '\\x00\\x01A\\xFF'", 0},
        {"byte order swapped", patched(4, {0xFE, 0xFF}), "byte-order mark 0xFFFE is not 0xFEFF", 4},
        {"trailing byte", longer,
         "the header's file size " + std::to_string(good.size()) + " is not the file's " +
             std::to_string(good.size() + 1) + " bytes",
         8},
        {"header size", patched(12, {20, 0}), "header size 20 is not 16", 12},
        {"no blocks", patched(14, {0, 0}), "no blocks", 14},
        {"block table past the end", patched(14, {0xFF, 0xFF}),
         "65535 block offsets run past the end of the file", 14},
        {"block past the end", blockpast, "block 0 lies past the end of the file", 16},
        {"joint file with a texture transform block", patched(20, {'S', 'R', 'T', '0'}),
         "block 0 is 'SRT0', not 'JNT0'", 20},
        {"dictionary past the end", patched(29, {255}),
         "the animation dictionary of block 0 runs past the end of the file", 28},
    };
    for (const headercase& c : cases) {
        SCOPED_TRACE(c.name);
        tavrik::core::result<animfile> f = readanimfile(c.file);
        // error() is read below, so a file that is accepted against expectation has to end the
        // test here.
        ASSERT_FALSE(f);
        EXPECT_EQ(f.error().text, c.error);
        EXPECT_EQ(f.error().offset, c.offset);
        EXPECT_EQ(f.error().path, "") << "the caller names the file";
    }
    // the version is not needed to read a file
    tavrik::core::result<animfile> f = readanimfile(patched(6, {2, 0}));
    EXPECT_TRUE(f) << f.error().text;
}

// Every cut of each kind, first as it is (the size word no longer matches), then with the size
// word brought to the cut, which the readers past the header must catch.
TEST(readanimfile, everycut)
{
    for (const kindcase& c : everykind()) {
        SCOPED_TRACE(c.name);
        // keep stops one short of the full size, so each round lacks at least one byte.
        for (std::size_t keep = 0; keep < c.file.size(); ++keep) {
            SCOPED_TRACE(keep);
            bytes cut(c.file.begin(), c.file.begin() + static_cast<std::ptrdiff_t>(keep));
            tavrik::core::result<animfile> whole = readanimfile(cut);
            ASSERT_FALSE(whole);
            EXPECT_FALSE(whole.error().text.empty());
            // The size word fills bytes 8 to 11; a shorter cut has no room for it.
            if (keep < 12) continue;
            set32(cut, 8, static_cast<std::uint32_t>(keep));
            tavrik::core::result<animfile> f = readanimfile(cut);
            // A cut in the header, the block or the dictionary refuses the whole file. A later one
            // leaves a readable file whose only animation is skipped.
            if (!f) {
                EXPECT_FALSE(f.error().text.empty());
                continue;
            }
            EXPECT_EQ(kept(*f), 0u) << "the cut removes bytes that the animation needs";
            EXPECT_EQ(f->skipped.size(), 1u);
            // The checks above do not end the test, so an animation kept against expectation is
            // still evaluated and its reads are exercised.
            evaluateall(*f);
        }
    }
}

TEST(warningline, controlbytes)
{
    // Control bytes and 0x7F are written as \x and two digits, while 0xE9 passes unchanged. The
    // magic in the header messages is stricter and escapes 0xFF too.
    EXPECT_EQ(warningline({"a\nb\x7F\xE9", 0x44, "why"}),
              "animation 'a\\x0Ab\\x7F\xE9' at 0x44 skipped: why");
}

TEST(wrapframe, ends)
{
    struct wrapcase {
        int frame, count, want;
    };
    // A count of 0 must give 0 and not divide. In C++ the remainder keeps the sign of the frame,
    // so -1 of 121 needs 121 added to become 120, and INT_MIN of 7 goes from -2 to 5. INT_MIN of 1
    // leaves 0, to which nothing may be added.
    const wrapcase cases[] = {{0, 0, 0},
                              {7, 0, 0},
                              {-3, 0, 0},
                              {0, 121, 0},
                              {120, 121, 120},
                              {121, 121, 0},
                              {-1, 121, 120},
                              {65534, 65535, 65534},
                              {65535, 65535, 0},
                              {INT_MAX, 7, INT_MAX % 7},
                              {INT_MIN, 7, INT_MIN % 7 + 7},
                              {INT_MIN, 1, 0}};
    for (const wrapcase& c : cases)
        EXPECT_EQ(wrapframe(c.frame, c.count), c.want) << c.frame << " of " << c.count;
}

// A frame count of 0 shows frame 0 at every frame; one of 65,535 is read and wraps like any
// other, and its tracks are sized by the bytes that hold them, not by the count.
TEST(readanimfile, framecountends)
{
    wjoint j;
    j.frames = 0;
    j.nodes.resize(1);
    j.nodes[0].flags = 0x30 | 0x240;
    // The second sample, 2.0, must not appear at any frame, because a count of 0 maps each frame
    // to 0.
    j.nodes[0].trans = {wpart{{4096, 8192}, jointinfo(0, 2), -1}, wpart{{0}, 0, -1},
                        wpart{{0}, 0, -1}};
    animfile zero = readgood(jointfile(j));
    ASSERT_EQ(zero.joints.size(), 1u);
    for (int frame : {0, 1, 2, 65535, -1})
        EXPECT_EQ(evaluatenode(zero.joints[0], 0, frame).trans->x, 1.0f) << frame;

    j.frames = 65535;
    // The track now claims 4095 samples while two are stored.
    j.nodes[0].trans[0].info = jointinfo(0, 4095);
    EXPECT_EQ(skipline(jointfile(j)),
              "animation 'anim' at 0x44 skipped: node 0: translation x: samples past the end of "
              "the file");
    // resize keeps the first two samples, 1.0 and 2.0, and fills the rest with 3.0, so the
    // expected values show which sample was read.
    j.nodes[0].trans[0].values.resize(4095, 3 * 4096);
    animfile full = readgood(jointfile(j));
    ASSERT_EQ(full.joints.size(), 1u);
    EXPECT_EQ(full.joints[0].framecount, 65535);
    EXPECT_EQ(evaluatenode(full.joints[0], 0, 1).trans->x, 2.0f);
    // The last frame is far past the 4095 samples and holds the last of them; one frame later the
    // count wraps to sample 0.
    EXPECT_EQ(evaluatenode(full.joints[0], 0, 65534).trans->x, 3.0f);
    EXPECT_EQ(evaluatenode(full.joints[0], 0, 65535).trans->x, 1.0f);

    wsrt s;
    s.frames = 65535;
    const std::uint32_t constbit = 1u << 29;
    wsrtpart one{constbit, 0x1000, {}, -1}, none{constbit, 0, {}, -1};
    // The first four parts are constant and need no samples, so only the fifth, with 65,535 frames
    // and two samples, can fail.
    s.mats = {{"m",
               {one, one, wsrtpart{constbit, 0x10000000, {}, -1}, none,
                wsrtpart{0xFFFF, 0, {0, 0x800}, -1}}}};
    EXPECT_EQ(skipline(srtfile(s)), "animation 'anim' at 0x44 skipped: material 'm', "
                                    "translation t: samples past the end of the file");

    wmatanim m;
    m.frames = 65535;
    // Only diffuse is a track; it claims 0x1FFF frames and stores two samples.
    m.mats = {{"m",
               {wcolpart{0x1FFFu << 16, {1, 2}, -1}, wcolpart{constbit, {}, -1},
                wcolpart{constbit, {}, -1}, wcolpart{constbit, {}, -1},
                wcolpart{constbit | 31, {}, -1}}}};
    EXPECT_EQ(skipline(matfile(m)), "animation 'anim' at 0x44 skipped: material 'm', diffuse: "
                                    "samples past the end of the file");

    wpattern p;
    p.frames = 65535;
    p.texnames = {"a", "b"};
    // The second key sits on the very last frame, so frame 65533 still shows the first key and
    // frame 65535 wraps back to it.
    p.mats = {{"m", {{0, 0, 0}, {65534, 1, 0}}, -1}};
    animfile pat = readgood(patternfile(p));
    ASSERT_EQ(pat.patterns.size(), 1u);
    EXPECT_EQ(evaluatepattern(pat.patterns[0], 0, 65533)->texname, "a");
    EXPECT_EQ(evaluatepattern(pat.patterns[0], 0, 65534)->texname, "b");
    EXPECT_EQ(evaluatepattern(pat.patterns[0], 0, 65535)->texname, "a");
}
