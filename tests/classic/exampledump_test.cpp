// tavrik's reading of the bundled example stays as it was: its dump line for line, and what
// the drawing takes from the records beyond the dump.
#include <gtest/gtest.h>

#include "support/capture.h"

using namespace tavrik::classic;

namespace
{

// The path starts at the source folder, so the test does not depend on the working directory.
dumprun example()
{
    return rundumpfile(std::string(TAVRIK_SOURCE) + "/examples/example.tavrik");
}

} // namespace

TEST(example, dumpunchanged)
{
    dumprun run = example();
    ASSERT_EQ(run.status, 0) << run.out;
    std::string expected = readtextfile(std::string(TAVRIK_SOURCE) + "/tests/classic/example.dump");
    // Stops here with the file's name instead of a comparison against nothing.
    ASSERT_FALSE(expected.empty()) << "tests/classic/example.dump is missing";
    EXPECT_EQ(splitlines(run.out), splitlines(expected));
}

TEST(example, drawingrecordsunchanged)
{
    dumprun run = example();
    ASSERT_EQ(run.status, 0) << run.out;
    const modelinfo& m = run.t.models.at(0);

    struct polycase {
        int matid, slot;
    };
    const polycase polys[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 1}};
    // The loop indexes both arrays with i, so the counts must agree first.
    ASSERT_EQ(m.polys.size(), std::size(polys));
    for (std::size_t i = 0; i < m.polys.size(); ++i) {
        SCOPED_TRACE(m.polys[i].name);
        EXPECT_EQ(m.polys[i].matid, polys[i].matid);
        EXPECT_EQ(m.polys[i].slot, polys[i].slot);
    }

    struct objcase {
        int haspivot, pivot, neg;
        float pa, pb;
        int storeslot, restoreslot;
    };
    // Exact comparison works because dividing by 4096, a power of two, loses nothing in a float.
    // The slots show the hierarchy: the first object restores nothing (-1) and stores to slot 0;
    // the other two restore slot 0 and store to 1 and 2.
    const objcase objs[] = {
        {1, 4, 2, 3547 / 4096.0f, 0.5f, 0, -1}, {0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 2, 0}};
    ASSERT_EQ(m.objs.size(), std::size(objs));
    for (std::size_t i = 0; i < m.objs.size(); ++i) {
        SCOPED_TRACE(m.objs[i].name);
        const objinfo& o = m.objs[i];
        EXPECT_EQ(o.haspivot, objs[i].haspivot);
        EXPECT_EQ(o.pivot, objs[i].pivot);
        EXPECT_EQ(o.neg, objs[i].neg);
        EXPECT_EQ(o.pa, objs[i].pa);
        EXPECT_EQ(o.pb, objs[i].pb);
        EXPECT_EQ(o.storeslot, objs[i].storeslot);
        EXPECT_EQ(o.restoreslot, objs[i].restoreslot);
    }

    std::vector<int> repeats;
    for (const matinfo& mat : m.mats)
        repeats.push_back(mat.repeat);
    // Only the fourth material has repeat 7, the value that makes mirrorimage double the width.
    EXPECT_EQ(repeats, (std::vector<int>{3, 3, 3, 7, 3}));
}
