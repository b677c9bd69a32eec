// The programs that draw nothing link no GL, EGL, GLU, GLUT or X library, so that they run on a
// machine without them; the dynamic loader's list of each program says so.
#include <gtest/gtest.h>

#include <regex>

#include "support/childprocess.h"

namespace
{

const std::regex drawinglibrary(R"((^|\s)lib(GL|EGL|GLU|GLX|glut|X11|xcb)[^\s]*\.so)");

} // namespace

TEST(everyprogram, onlythedrawingoneslinkgl)
{
    struct linkcase {
        const char* program;
        bool draws;
    };
    const linkcase cases[] = {
        {TAVRIK_SCENE, false}, {TAVRIK_GLTF, false}, {TAVRIK_TEXTURES, false},
        {TAVRIK_FILES, false}, {TAVRIK_VIEW, true},  {TAVRIK_RENDER, true},
    };
    for (const linkcase& c : cases) {
        SCOPED_TRACE(c.program);
        const childrun r = runchild("/usr/bin/ldd", {c.program});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(std::regex_search(r.out, drawinglibrary), c.draws) << r.out;
    }
}
