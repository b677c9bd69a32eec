// The render command decoder over command streams placed in a byte buffer.
#include <gtest/gtest.h>

#include "classic/decodecode.h"
#include "support/capture.h"

using namespace tavrik::classic;
using namespace tavrik::core;

namespace
{

// A model with 4 objects, 3 polygons and 6 materials, as the reader leaves it.
modelinfo blankmodel()
{
    modelinfo m;
    m.objs.resize(4);
    m.polys.resize(3);
    m.mats.resize(6);
    return m;
}

struct decoded {
    bool ok = false;
    std::string out;
    modelinfo m = blankmodel();
};

// Decodes `code` placed at offset 16 of a buffer; the stream ends at its last byte
// unless `end` says otherwise.
decoded decode(const bytes& code, std::size_t end = 0)
{
    bytes file(16 + code.size(), 0xEE);
    std::copy(code.begin(), code.end(), file.begin() + 16);
    decoded d;
    tracecapture capture;
    bytestream s{file};
    d.ok = decodecode(s, 16, end ? end : file.size(), d.m, capture.dump());
    d.out = capture.text();
    return d;
}

} // namespace

TEST(decodecode, endonly)
{
    decoded d = decode({0x01, 0x05}); // bytes after the end command are never read
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.out, "DEBUG: codeoffset = 00000010\n");
    EXPECT_EQ(d.m.polys[0].matid, -1);
    EXPECT_EQ(d.m.objs[0].storeslot, 0);
}

TEST(decodecode, slotsandnodes)
{
    struct streamcase {
        const char* name;
        bytes code;
        int poly, matid, slot; // the polygon expected to be drawn
        int obj, parent, store, restore;
    };
    const streamcase cases[] = {
        {"draw before any slot command", {0x04, 5, 0, 1}, 1, 5, 0, 0, 0, 0, 0},
        {"slot then draw", {0x03, 2, 0x04, 5, 0, 1}, 1, 5, 2, 0, 0, 0, 0},
        {"store and restore, draw on the store slot",
         {0x66, 3, 1, 0, 4, 7, 0x04, 0, 0, 2},
         2,
         0,
         4,
         3,
         1,
         4,
         7},
        {"restore only", {0x46, 2, 0, 0, 9, 0x04, 1, 0, 0}, 0, 1, 9, 2, 0, -1, 9},
        {"store only", {0x26, 1, 2, 0, 6, 0x24, 3, 0, 2}, 2, 3, 6, 1, 2, 6, -1},
        {"plain node resets both slots",
         {0x26, 1, 2, 0, 6, 0x06, 1, 3, 0, 0x44, 2, 0, 0},
         0,
         2,
         6,
         1,
         3,
         -1,
         -1},
        {"ignored commands", {0x02, 9, 9, 0x07, 9, 0x08, 9, 0x04, 4, 0, 2}, 2, 4, 0, 0, 0, 0, 0},
    };
    for (const streamcase& c : cases) {
        SCOPED_TRACE(c.name);
        decoded d = decode(c.code);
        ASSERT_TRUE(d.ok) << d.out;
        EXPECT_EQ(d.m.polys[c.poly].matid, c.matid);
        EXPECT_EQ(d.m.polys[c.poly].slot, c.slot);
        EXPECT_EQ(d.m.objs[c.obj].parent, c.parent);
        EXPECT_EQ(d.m.objs[c.obj].storeslot, c.store);
        EXPECT_EQ(d.m.objs[c.obj].restoreslot, c.restore);
    }
}

TEST(decodecode, warningsandmarks)
{
    decoded d = decode({0x0B, 0x0B, 0x2B, 0x2B, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 0x0B});
    EXPECT_TRUE(d.ok); // a bracket left open at the end is not reported
    EXPECT_EQ(d.out, "DEBUG: codeoffset = 00000010\n"
                     "DEBUG: 00000011: previous 0x0b not ended."
                     "DEBUG: 00000013: previous 0x0b already ended."
                     "DEBUG: 00000014: 09\n");
}

TEST(decodecode, lastparametersreadpasttheend)
{
    decoded d =
        decode({0x03, 4, 0x04, 1, 0, 2}, 16 + 3); // the draw's code is the last byte before the end
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.m.polys[2].matid, 1);
    EXPECT_EQ(d.m.polys[2].slot, 4);
}

TEST(decodecode, unknowncodes)
{
    struct rejectcase {
        const char* name;
        bytes code;
        const char* line;
    };
    const rejectcase cases[] = {
        {"0x05", {0x03, 1, 0x05}, "DEBUG: 00000012: decodecode: unknown code 05.\n"},
        {"0x00", {0x00}, "DEBUG: 00000010: decodecode: unknown code 00.\n"},
        {"0x67", {0x67}, "DEBUG: 00000010: decodecode: unknown code 67.\n"},
        {"end of file", {0x03, 1}, "DEBUG: 00000012: decodecode: unknown code ffffffff.\n"},
    };
    for (const rejectcase& c : cases) {
        SCOPED_TRACE(c.name);
        decoded d = decode(c.code, 16 + 100);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.out, std::string("DEBUG: codeoffset = 00000010\n") + c.line);
    }
}

// Indices beyond the model's arrays or the 31 slots fail the model; nothing outside is touched.
TEST(decodecode, indicesoutofrange)
{
    struct rangecase {
        const char* name;
        bytes code;
    };
    const rangecase cases[] = {
        {"material 6 of 6", {0x04, 6, 0, 0}},
        {"polygon 3 of 3", {0x04, 0, 0, 3}},
        {"object 4 of 4", {0x06, 4, 0, 0}},
        {"slot 31", {0x03, 31}},
        {"store slot 255", {0x26, 0, 0, 0, 255}},
        {"restore slot 31", {0x46, 0, 0, 0, 31}},
        {"restore slot 40 of both", {0x66, 0, 0, 0, 1, 40}},
        {"parameters past the end of the file", {0x66, 0, 0}},
    };
    for (const rangecase& c : cases) {
        SCOPED_TRACE(c.name);
        decoded d = decode(c.code);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.out, "DEBUG: codeoffset = 00000010\n");
        for (const polyinfo& p : d.m.polys)
            EXPECT_EQ(p.matid, -1);
        for (const objinfo& o : d.m.objs)
            EXPECT_EQ(o.storeslot, 0);
    }
}
