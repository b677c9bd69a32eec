// tavrik-render --ds's picture against tavrik-view's window under Xvfb, state for state.
#include <gtest/gtest.h>

#include <cstdio>

#include "dsdraw/camera.h"
#include "dsdraw/messages.h"
#include "dsfixture.h"
#include "scene/loadscene.h"
#include "support/capture.h"
#include "support/samples.h"
#include "support/xwindow.h"

namespace
{

// The --zoom value that gives the window's factor after `steps` zoom steps, exactly.
std::string zoomafter(int steps)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", zoomfactor(steps));
    return text;
}

// A state of the window: what takes it there from the state before, and the options that give
// tavrik-render --ds the same state from the start.
struct viewstep {
    const char* name;
    std::string input; // xdotool arguments; WIN stands for the window id
    std::vector<std::string> opts;
};

const std::vector<viewstep>& steps()
{
    static const std::vector<viewstep> all = {
        {"at start", "", {}},
        {"wireframe (W)", "windowfocus --sync WIN key w", {"--wireframe"}},
        {"untextured (T)", "windowfocus --sync WIN key w t", {"--no-textures"}},
        {"uncoloured (C)", "windowfocus --sync WIN key t c", {"--no-colours"}},
        {"unculled (B)", "windowfocus --sync WIN key c b", {"--no-culling"}},
        {"unlit (L)", "windowfocus --sync WIN key b l", {"--no-lighting"}},
        {"filtered (F)", "windowfocus --sync WIN key l f", {"--filter"}},
        {"zoomed out (right drag)",
         "windowfocus --sync WIN key f mousemove --window WIN 300 10 mousedown 3 "
         "mousemove --window WIN 300 150 mouseup 3",
         {"--zoom", zoomafter(140)}},
        {"turned (left drag)",
         "mousemove --window WIN 200 200 mousedown 1 mousemove --window WIN 240 220 mouseup 1",
         {"--zoom", zoomafter(140), "--roty", "40", "--rotx", "20"}},
        {"nearer (wheel)",
         "mousemove --window WIN 256 256 click 4 click 4 click 4",
         {"--zoom", zoomafter(110), "--roty", "40", "--rotx", "20"}},
        {"reset (R)", "windowfocus --sync WIN key r", {}},
    };
    return all;
}

std::string withwindow(std::string input, const std::string& window)
{
    for (std::size_t at; (at = input.find("WIN")) != std::string::npos;)
        input.replace(at, 3, window);
    return input;
}

// Runs tavrik-view on `file` in `dir` under `x`, walks through the steps and compares the
// window with tavrik-render --ds's picture of the same state after each.
void compareview(const xserver& x, const std::string& dir, const std::string& file)
{
    scratchdir out;
    std::unique_ptr<child> view = startclient(x, TAVRIK_VIEW, dir, {file});
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitforoutput(*view, " - Home and End show the previous and next model\n", 20));
    std::string window = findwindow(x, "tavrik-view", 10);
    ASSERT_NE(window, "");
    for (const viewstep& s : steps()) {
        SCOPED_TRACE(s.name);
        std::vector<std::string> args = s.opts;
        args.insert(args.begin(), "--ds");
        args.push_back(file);
        args.push_back(out.path("picture.png"));
        childrun r = runchild(TAVRIK_RENDER, args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        std::optional<picture> expected = readpicture(out.path("picture.png"));
        ASSERT_TRUE(expected);
        if (!s.input.empty()) {
            ASSERT_TRUE(xdotool(x, withwindow(s.input, window)));
        }
        EXPECT_EQ(windowdiff(x, window, *expected, 10), 0u) << "pixels differ from the window";
    }
    ASSERT_TRUE(closewindow(x, window));
    EXPECT_EQ(waitexit(*view, 10), 0);
}

} // namespace

// The window (GLX on Xvfb) and the pbuffer (EGL) are both drawn by llvmpipe, with the same
// drawing code from the same state, so no tolerance: every pixel must be equal.
TEST(tavrikrenderds, pictureequalsthewindow)
{
    std::string error;
    std::unique_ptr<xserver> x = startxserver(error);
    if (!x) GTEST_SKIP() << error;
    {
        SCOPED_TRACE("fixture");
        scratchdir dir;
        dir.write("m.tavrik", programfixture());
        compareview(*x, dir.path(""), "m.tavrik");
    }
    // the example once the DS draws something of it
    std::optional<scene> example = loadscenefile(TAVRIK_SOURCE "/examples/example.tavrik", error);
    if (example && nothingtodraw(*example).empty()) {
        SCOPED_TRACE("example");
        compareview(*x, TAVRIK_SOURCE "/examples", "example.tavrik");
    }
    if (samplesdir().empty()) return;
    for (const char* name : {"ball", "tower", "phoenix"}) {
        SCOPED_TRACE(name);
        compareview(*x, samplesdir(), std::string(name) + ".tavrik");
    }
}
