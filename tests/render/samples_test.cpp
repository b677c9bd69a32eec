// The real sample models drawn headless: every one shows something, the ones whose
// polygons sit on slots that no object stores included.
#include <algorithm>
#include <string>

#include "driver/load.h"
#include "formats/trace.h"
#include "render/display.h"
#include "rendertest.h"
#include "support/samples.h"
#include "viewer/state.h"

namespace
{

bool loadsample(const std::string& name, tables& t)
{
    std::FILE* saved = traceout;
    const bool savedask = askonunknown;
    traceout = nullptr;
    askonunknown = false;
    const bool ok = loadmodelfile((samplesdir() + "/" + name + ".tavrik").c_str(), t);
    traceout = saved;
    askonunknown = savedask;
    return ok;
}

int drawnpixels()
{
    drawframe();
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
        loaded = &t;
        int most = 0;
        for (float distance : {2.5f, 10.0f, 30.0f}) {
            zoom = distance;
            most = std::max(most, drawnpixels());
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
        loaded = &t;
        zoom = 10;
        EXPECT_GT(drawnpixels(), glsize * glsize / 50);
    }
}
