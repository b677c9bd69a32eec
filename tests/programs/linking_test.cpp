// The programs that draw nothing link no GL, EGL, GLU, GLUT or X library, so that they run on a
// machine without them; the dynamic loader's list of each program says so.
#include <gtest/gtest.h>

#include <sstream>

#include "support/childprocess.h"

namespace
{

// Whether the loader's list names a GL, EGL, GLUT, X11 or xcb library (libGL covers libGLU,
// libGLX and libGLdispatch). A word search, not std::regex, which GCC 12 warns about under the
// sanitizers.
bool drawinglibrary(const std::string& ldd)
{
    std::istringstream words(ldd);
    for (std::string w; words >> w;)
        for (const char* name : {"libGL", "libEGL", "libglut", "libX11", "libxcb"})
            if (w.starts_with(name) && w.find(".so") != std::string::npos) return true;
    return false;
}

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
        EXPECT_EQ(drawinglibrary(r.out), c.draws) << r.out;
    }
}
