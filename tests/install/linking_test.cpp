// The programs that draw nothing link no GL, EGL, GLU, GLUT or X library, so that they run on a
// machine without them; the dynamic loader's list of each program says so.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/childprocess.h"

namespace
{

// Whether ldd's list names a GL, EGL, GLU, GLX, GLUT, X11 or xcb library. A word scan, not
// std::regex, whose compiled automaton GCC 12 warns of under the sanitizers.
bool drawinglibrary(const std::string& ldd)
{
    std::istringstream words(ldd);
    for (std::string w; words >> w;)
        for (const char* name : {"GL", "EGL", "GLU", "GLX", "glut", "X11", "xcb"})
            if (w.starts_with(std::string("lib") + name) && w.find(".so") != std::string::npos)
                return true;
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
