// The example and every sample, built as the DS draws them, against what their headers record.
#include <gtest/gtest.h>

#include "ds/scene/loadscene.h"
#include "support/boxcheck.h"
#include "support/samples.h"

using namespace tavrik::ds;

namespace
{

// Loads a model file and compares what the scene builder worked out from it with what the file's
// own header says: the counts must be equal, the bounding box equal within boxtolerance. Both
// tests go through this one check, for the example and for each sample.
void expectheadermatch(const std::string& path)
{
    std::string error;
    std::optional<scene> s = loadscenefile(path, error);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(s->failures.empty());
    EXPECT_TRUE(s->warnings.empty());
    for (const scenemodel& m : s->models) {
        SCOPED_TRACE(m.name);
        EXPECT_FALSE(m.damaged) << m.damaged->what;
        EXPECT_EQ(m.counted, m.header);
        // Guards the dereferences below; a missing box leaves this helper only, so the next sample
        // is still checked.
        ASSERT_TRUE(m.box);
        for (int axis = 0; axis < 3; ++axis) {
            // With a boxscale of 1 and a header coordinate of 2, the tolerance is 2/4096 + 2/2048,
            // about 0.0015.
            EXPECT_NEAR(m.box->min[axis], m.headerbox.min[axis],
                        boxtolerance(m, m.headerbox.min[axis]));
            EXPECT_NEAR(m.box->max[axis], m.headerbox.max[axis],
                        boxtolerance(m, m.headerbox.max[axis]));
        }
    }
}

} // namespace

TEST(buildscene, examplematchesitsheader)
{
    expectheadermatch(std::string(TAVRIK_SOURCE) + "/examples/example.tavrik");
}

TEST(buildscene, samplesmatchtheirheaders)
{
    TAVRIK_NEED_SAMPLES();
    for (const std::string& name : samplenames()) {
        SCOPED_TRACE(name);
        expectheadermatch(samplesdir() + "/" + name + ".tavrik");
    }
}
