// tavrik-render's picture against the viewer's window under Xvfb, state for state.
#include <gtest/gtest.h>

#include <filesystem>

#include "runrender.h"
#include "support/capture.h"
#include "support/samples.h"
#include "support/xwindow.h"

namespace
{

// One state of the viewer: what to send to the window to reach it from the state before,
// and the options that give tavrik-render the same state from the start.
struct viewerstep {
    const char* name;
    std::string input; // xdotool arguments; WIN stands for the window id
    std::vector<std::string> opts;
};

const viewerstep steps[] = {
    {"at start", "", {}},
    {"wireframe (W)", "windowfocus --sync WIN key w", {"--wireframe"}},
    {"untextured (T)", "windowfocus --sync WIN key w t", {"--no-textures"}},
    {"uncoloured (C)", "windowfocus --sync WIN key t c", {"--no-colours"}},
    {"unculled (B)", "windowfocus --sync WIN key c b", {"--no-culling"}},
    {"axes (F5)", "windowfocus --sync WIN key b F5", {"--axes"}},
    {"polygon 1 (P, Page Down)", "windowfocus --sync WIN key F5 p Next", {"--poly", "1"}},
    {"zoomed out (right drag)",
     "windowfocus --sync WIN key p mousemove --window WIN 300 10 mousedown 3 "
     "mousemove --window WIN 300 500 mouseup 3",
     {"--zoom", "7.4"}}, // 2.5 + 490 pixels x 0.01, as the viewer sums it in floats
    {"turned (left drag)",
     "mousemove --window WIN 200 200 mousedown 1 mousemove --window WIN 240 220 mouseup 1",
     {"--zoom", "7.4", "--roty", "40", "--rotx", "20"}},
    {"filtered, with axes (F, F5)",
     "windowfocus --sync WIN key f F5",
     {"--zoom", "7.4", "--roty", "40", "--rotx", "20", "--filter", "--axes"}},
    {"vertex mode on polygon 1, one more group (V, F1)",
     "windowfocus --sync WIN key v F1",
     {"--zoom", "7.4", "--roty", "40", "--rotx", "20", "--filter", "--axes", "--vertex", "1",
      "--poly", "1"}},
    {"vertex mode on every polygon (P)",
     "windowfocus --sync WIN key p",
     {"--zoom", "7.4", "--roty", "40", "--rotx", "20", "--filter", "--axes", "--vertex", "1"}},
};

std::string withwindow(std::string input, const std::string& window)
{
    for (std::size_t at; (at = input.find("WIN")) != std::string::npos;)
        input.replace(at, 3, window);
    return input;
}

// Runs tavrik on `file` in `dir` under `x`, walks through the steps and compares the window
// with tavrik-render's picture of the same state after each.
void compareviewer(const xserver& x, const std::string& dir, const std::string& file)
{
    scratchdir out;
    std::unique_ptr<child> viewer = startclient(x, TAVRIK_BINARY, dir, {file});
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(waitforoutput(*viewer, " - P toggles polygon mode\n", 20));
    std::string window = findwindow(x, "tavrik", 10);
    ASSERT_NE(window, "");
    for (const viewerstep& s : steps) {
        SCOPED_TRACE(s.name);
        std::vector<std::string> args = s.opts;
        args.push_back(file);
        args.push_back(out.path("picture.png"));
        childrun r = runrender(args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        std::optional<picture> expected = readpicture(out.path("picture.png"));
        ASSERT_TRUE(expected);
        if (!s.input.empty()) {
            ASSERT_TRUE(xdotool(x, withwindow(s.input, window)));
        }
        EXPECT_EQ(windowdiff(x, window, *expected, 10), 0u) << "pixels differ from the window";
    }
    ASSERT_TRUE(closewindow(x, window));
    EXPECT_EQ(waitexit(*viewer, 10), 0);
}

} // namespace

// The window (GLX on Xvfb) and the pbuffer (EGL) are both drawn by llvmpipe, with the same
// drawing code from the same state, so no tolerance: every pixel must be equal.
TEST(tavrikrender, pictureequalsthewindow)
{
    std::string error;
    std::unique_ptr<xserver> x = startxserver(error);
    if (!x) GTEST_SKIP() << error;
    {
        SCOPED_TRACE("example");
        compareviewer(*x, TAVRIK_SOURCE "/examples", "example.tavrik");
    }
    if (samplesdir().empty()) return;
    for (const char* name : {"ball", "dragon", "tower"}) {
        SCOPED_TRACE(name);
        compareviewer(*x, samplesdir(), std::string(name) + ".tavrik");
    }
}
