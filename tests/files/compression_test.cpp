// The three compressed forms: the decoder on streams written by hand and by the fixture
// writer, the header's size bounds, and the peek that tells a compressed file from one that
// only starts like it.
#include <gtest/gtest.h>

#include "files/compression.h"
#include "files/peek.h"
#include "support/filestest.h"

using namespace tavrik::files;

namespace
{

// The whole output of `file`, or "!" and why it does not decode.
std::string decoded(const bytes& file)
{
    // The file's true length goes in with its bytes because a header is refused when so few bytes
    // could not yield the size it states. The output is allocated from that size, so this check
    // has to come before the buffer.
    std::optional<packing> p = readpacking(file, file.size());
    if (!p) return "!header";
    bytes out(p->size);
    tavrik::core::result<void> done = unpack(file, *p, out);
    // Failures come back as text too, so one comparison covers both outcomes: a stream that should
    // fail must fail for the expected reason, and one that should decode shows its error when it
    // does not.
    return done ? std::string(out.begin(), out.end()) : "!" + done.error().text;
}

} // namespace

TEST(unpack, streamsbyhand)
{
    struct streamcase {
        const char* name;
        bytes file;
        std::string out; // "!" and the reason when it does not decode
    };
    const std::string early = "!the compressed stream ends before its stated size";
    const std::string before = "!a copy reaches before the start of the output";
    // Flag bits are read from the top, a set bit meaning a copy. In "distance 2", 0x20 gives two
    // literals, then the copy 0x00 0x01: length 0 + 3, distance 1 + 1, so "ab" grows to "ababa".
    // The longest lz11 copy holds 0xFFFF + 273 = 65808 bytes, which with the literal before it
    // makes 65809. In run length, 0x81 repeats its byte 1 + 3 times and 0x02 is followed by 2 + 1
    // literals.
    const streamcase cases[] = {
        {"lz10 copy overlapping what it writes",
         {0x10, 8, 0, 0, 0x40, 'A', 0x40, 0x00},
         "AAAAAAAA"},
        {"lz10 copy past the stated size",
         {0x10, 5, 0, 0, 0x40, 'a', 0x40, 0x00},
         "!a copy runs past the stated size"},
        {"rle run past the stated size",
         {0x30, 5, 0, 0, 0x83, 'a'},
         "!a run runs past the stated size"},
        {"lz10 stops mid-group", {0x10, 2, 0, 0, 0x00, 'a', 'b'}, "ab"},
        {"lz10 copy from distance 2", {0x10, 5, 0, 0, 0x20, 'a', 'b', 0x00, 0x01}, "ababa"},
        {"lz11 two-byte copy", {0x11, 4, 0, 0, 0x40, 'D', 0x20, 0x00}, "DDDD"},
        {"lz11 three-byte copy",
         {0x11, 20, 0, 0, 0x40, 'B', 0x00, 0x20, 0x00},
         std::string(20, 'B')},
        {"lz11 four-byte copy",
         {0x11, 0x12, 0x01, 0, 0x40, 'C', 0x10, 0x00, 0x00, 0x00},
         std::string(274, 'C')},
        {"lz11 longest copy",
         {0x11, 0x11, 0x01, 0x01, 0x40, 'L', 0x1F, 0xFF, 0xF0, 0x00},
         std::string(65809, 'L')},
        {"lz11 32-bit size", {0x11, 0, 0, 0, 4, 0, 0, 0, 0x40, 'E', 0x20, 0x00}, "EEEE"},
        {"rle run and literals", {0x30, 7, 0, 0, 0x81, 'x', 0x02, 'a', 'b', 'c'}, "xxxxabc"},
        {"rle longest run", {0x30, 130, 0, 0, 0xFF, 'r'}, std::string(130, 'r')},
        {"lz10 copy before the start", {0x10, 4, 0, 0, 0x80, 0x00, 0x00}, before},
        {"lz10 copy further back than written", {0x10, 8, 0, 0, 0x40, 'A', 0x40, 0x01}, before},
        {"lz10 cut short", {0x10, 8, 0, 0, 0x00, 'a', 'b'}, early},
        {"lz10 copy cut in half", {0x10, 8, 0, 0, 0x40, 'a', 0x40}, early},
        {"lz11 three-byte copy cut short", {0x11, 20, 0, 0, 0x40, 'B', 0x00, 0x20}, early},
        {"lz11 four-byte copy cut short", {0x11, 0x12, 0x01, 0, 0x40, 'C', 0x10, 0, 0}, early},
        {"rle literals cut short", {0x30, 7, 0, 0, 0x06, 'a', 'b'}, early},
        {"rle run without its byte", {0x30, 7, 0, 0, 0x84}, early},
    };
    for (const streamcase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoded(c.file), c.out);
    }
}

TEST(unpack, roundtrips)
{
    // k / 700 goes from 0 to 4 and shifts the letters, so the 27-byte phrase repeats within a
    // stretch of 700 bytes but changes at its edge, where a copy has to break off.
    bytes text;
    for (int k = 0; k < 3000; ++k)
        text.push_back(std::uint8_t("the model and its textures "[k % 27] + k / 700));
    bytes noise;
    // A fixed seed gives the same bytes in each run. The product wraps as unsigned arithmetic, and
    // bits 16 to 23 are taken because the low bits of such a generator repeat quickly. The periods
    // below carry on from the same x.
    std::uint32_t x = 7;
    for (int k = 0; k < 5000; ++k)
        noise.push_back(std::uint8_t((x = x * 1103515245 + 12345) >> 16));
    // patterns repeating every 1 to 40 bytes between a few bytes of noise: copies of every
    // distance that overlap what they write, and of every length
    bytes periods;
    for (std::size_t period = 1; periods.size() < 20000; period = period % 40 + 1) {
        // The first `period` bytes are new and the other 2 * period + 20 repeat them. Since k has
        // reached `period` by then, the index back cannot fall before the start. Period 1 gives 1
        // new byte and 22 repeats.
        for (std::size_t k = 0; k < 3 * period + 20; ++k)
            periods.push_back(k < period ? std::uint8_t((x = x * 1103515245 + 12345) >> 16)
                                         : periods[periods.size() - period]);
        periods.push_back(std::uint8_t(x >> 8));
    }
    struct datacase {
        const char* name;
        bytes data;
    };
    // 200 is more than one longest run (130), and 200000 more than three longest lz11 copies (3 *
    // 65808 = 197424), so both have to be split.
    const datacase data[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"a run of 200", bytes(200, 7)},
        {"a run of 200000", bytes(200000, 0)},
        {"text", text},
        {"noise", noise},
        {"periods", periods},
    };
    // A plain function pointer takes lz10 and rle directly. lz11 is also called with a second
    // argument, so lambdas without captures, which convert to this type, pick its two header
    // forms.
    struct formcase {
        const char* name;
        bytes (*write)(const bytes&);
    };
    const formcase forms[] = {
        {"lz10", lz10},
        {"lz11", [](const bytes& b) { return lz11(b); }},
        {"lz11 32-bit size", [](const bytes& b) { return lz11(b, true); }},
        {"rle", rle},
    };
    for (const formcase& f : forms)
        for (const datacase& d : data) {
            SCOPED_TRACE(std::string(f.name) + ", " + d.name);
            const bytes file = f.write(d.data);
            EXPECT_EQ(decoded(file), std::string(d.data.begin(), d.data.end()));
        }
    // the long run takes the 4-byte copies, a handful of them
    EXPECT_LT(lz11(bytes(200000, 0)).size(), 40u);
}

TEST(readpacking, sizebounds)
{
    struct boundcase {
        const char* name;
        bytes head;
        // Given apart from `head`, so a length of 1 MB can be tested without building such a file.
        std::uint64_t length; // of the whole file
        bool compressed;
    };
    // The bounds follow from what the bytes after the header can yield. For lz10, 14 - 4 = 10
    // bytes at 18 per two-byte copy give 90; for run length, 6 - 4 = 2 bytes give one run of 130.
    // The lz11 pair at 1 MB tests a fixed limit instead: 0x40000000 passes and one more is
    // refused, though 1 MB of the longest copies could yield far more.
    const boundcase cases[] = {
        {"1.3 MB stated from 34 bytes", {0x10, 0x20, 0xD6, 0x13}, 34, false},
        {"lz10 at its best ratio", {0x10, 90, 0, 0}, 14, true},
        {"lz10 past its best ratio", {0x10, 91, 0, 0}, 14, false},
        {"rle at its best ratio", {0x30, 130, 0, 0}, 6, true},
        {"rle past its best ratio", {0x30, 131, 0, 0}, 6, false},
        {"lz11 4 GiB from 12 bytes", {0x11, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 12, false},
        {"lz11 over 1 GiB from 1 MB", {0x11, 0, 0, 0, 1, 0, 0, 0x40}, 1 << 20, false},
        {"lz11 1 GiB from 1 MB", {0x11, 0, 0, 0, 0, 0, 0, 0x40}, 1 << 20, true},
        {"lz11 32-bit size cut short", {0x11, 0, 0, 0, 4, 0}, 6, false},
        {"header cut short", {0x10, 4, 0}, 3, false},
        {"no compressed form", {0x20, 4, 0, 0}, 100, false},
    };
    for (const boundcase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readpacking(c.head, c.length).has_value(), c.compressed);
    }
}

TEST(peekfile, compressedornot)
{
    const bytes model = fakefile("BMD0", 600);
    bytes cutstream = lz10(model);
    // The beginning still decodes, so the peek recognises the model and its size; the loss shows
    // when the whole file is loaded.
    cutstream.resize(cutstream.size() - 2);
    bytes fake34(34, 0x55);
    // The size bytes read 0x13D620 = 1300000, far beyond what 34 bytes can hold, so the file
    // counts as plain.
    fake34[0] = 0x10, fake34[1] = 0x20, fake34[2] = 0xD6, fake34[3] = 0x13;
    struct peekcase {
        const char* name;
        bytes file;
        stored form;
        kind what;
        std::uint64_t size;
        bool whole; // decompresses whole
    };
    // For a compressed file, `size` is the decompressed one: 4 bytes of magic + 600 = 604. A valid
    // stream whose output has no known magic, or is too short to hold one, is reported as plain
    // with the size of the file as stored.
    const peekcase cases[] = {
        {"plain model", model, stored::plain, kind::model, 604, true},
        {"lz10 model", lz10(model), stored::lz10, kind::model, 604, true},
        {"lz11 archive", lz11(writenarc(std::vector<bytes>{})), stored::lz11, kind::archive, 52,
         true},
        {"lz11 32-bit size textures", lz11(fakefile("BTX0", 60), true), stored::lz11,
         kind::textures, 64, true},
        {"rle joint animation", rle(fakefile("BCA0", 60)), stored::rle, kind::joint, 64, true},
        {"lz10 of other bytes", lz10(fakefile("RGCN", 100)), stored::plain, kind::other,
         lz10(fakefile("RGCN", 100)).size(), true},
        {"starts like lz10, states 1.3 MB", fake34, stored::plain, kind::other, 34, true},
        {"lz10 model cut short", cutstream, stored::lz10, kind::model, 604, false},
        {"empty", {}, stored::plain, kind::other, 0, true},
        {"one byte 0x10", {0x10}, stored::plain, kind::other, 1, true},
        {"lz10 stating 3 bytes",
         {0x10, 3, 0, 0, 0, 'B', 'M', 'D'},
         stored::plain,
         kind::other,
         8,
         true},
    };
    for (const peekcase& c : cases) {
        SCOPED_TRACE(c.name);
        tavrik::core::result<fileinfo> f = peekfile(inmemory(c.file));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->form, c.form);
        EXPECT_EQ(f->what, c.what);
        EXPECT_EQ(f->size, c.size);
        // Loading goes by what the peek found, so the size promised there is checked against the
        // bytes delivered.
        tavrik::core::result<buffer> whole = loadfile(*f);
        EXPECT_EQ(bool(whole), c.whole);
        if (whole) {
            EXPECT_EQ(whole->size(), c.size);
        } else {
            // Reached by the cut stream: unpack's own reason, with the form's name in front.
            EXPECT_EQ(whole.error().text,
                      "lz10: the compressed stream ends before its stated size");
        }
    }
}
