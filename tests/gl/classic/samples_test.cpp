// The real sample models drawn headless: every one shows something, the ones whose
// polygons sit on slots that no object stores included.
#include <algorithm>
#include <string>

#include "classic/listing.h"
#include "classic/state.h"
#include "gl/classic/display.h"
#include "rendertest.h"
#include "support/capture.h"
#include "support/samples.h"

using namespace tavrik::core;
using namespace tavrik::classic;
using namespace tavrik::gl;

namespace
{

bool loadsample(const std::string& name, tables& t)
{
    return loadquietly(samplesdir() + "/" + name + ".tavrik", t);
}

int drawnpixels(viewerstate& v)
{
    drawframe(v, bitmapletter);
    int drawn = 0;
    for (rgba p : readframe())
        drawn += p != rgba{64, 64, 64, 255};
    return drawn;
}

} // namespace

// Some samples lie beyond the default camera distance; each shows at one of these.
TEST_F(rendertest, samplesshowsomething)
{
    TAVRIK_NEED_SAMPLES();
    glClearColor(0.25f, 0.25f, 0.25f, 1);
    for (const std::string& name : samplenames()) {
        SCOPED_TRACE(name);
        tables t;
        ASSERT_TRUE(loadsample(name, t));
        ASSERT_FALSE(t.models.empty());
        v.loaded = &t;
        int most = 0;
        for (float distance : {2.5f, 10.0f, 30.0f}) {
            v.zoom = distance;
            most = std::max(most, drawnpixels(v));
        }
        EXPECT_GT(most, 100);
    }
}

// Their only object stores no slot: without the slot reset they drew nothing at all.
TEST_F(rendertest, samplesonneverstoredslots)
{
    TAVRIK_NEED_SAMPLES();
    glClearColor(0.25f, 0.25f, 0.25f, 1);
    for (const char* name : {"lamp", "plain"}) {
        SCOPED_TRACE(name);
        tables t;
        if (!loadsample(name, t)) GTEST_SKIP() << name << " is not among the samples";
        ASSERT_FALSE(t.models.empty());
        for (const objinfo& o : t.models[0].objs)
            EXPECT_EQ(o.storeslot, -1);
        v.loaded = &t;
        v.zoom = 10;
        EXPECT_GT(drawnpixels(v), glsize * glsize / 50);
    }
}
