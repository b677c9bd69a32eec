// tavrik-render --ds's picture against tavrik-view's window under Xvfb, state for state.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ds/scene/loadscene.h"
#include "ds/scene/messages.h"
#include "gl/ds/camera.h"
#include "support/capture.h"
#include "support/dsfixture.h"
#include "support/samples.h"
#include "support/xwindow.h"

using namespace tavrik::ds;
using namespace tavrik::gl;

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

// The frame of the first "Paused at frame F" line of `output`; -1 when there is none.
int pausedframe(const std::string& output)
{
    const std::string line = "\tPaused at frame ";
    const std::size_t at = output.find(line);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + line.size());
}

// Runs tavrik-view on `file` in `dir` under `x`, walks through the steps and compares the
// window with tavrik-render --ds's picture of the same state after each. With `anims`, the
// animation files that tavrik-view finds beside the file, the window is paused first and the
// pictures are drawn at its frame. Both programs get the options `both`.
void compareview(const xserver& x, const std::string& dir, const std::string& file,
                 const std::vector<std::string>& anims = {},
                 const std::vector<std::string>& both = {})
{
    scratchdir out;
    std::vector<std::string> viewargs = both;
    viewargs.insert(viewargs.begin(), "--no-panel");
    viewargs.push_back(file);
    std::unique_ptr<child> view = startclient(x, TAVRIK_VIEW, dir, viewargs);
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitforoutput(*view, " - Home and End show the previous and next model\n", 20));
    std::string window = findwindow(x, "tavrik-view.*", 10);
    ASSERT_NE(window, "");
    std::vector<std::string> played;
    if (!anims.empty()) {
        // a frame or two in, so that the clock has moved
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(xdotool(x, "windowfocus --sync " + window + " key space"));
        int frame = -1;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((frame = pausedframe(readtextfile(view->outpath))) < 0 &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GE(frame, 0) << readtextfile(view->outpath);
        for (const std::string& a : anims)
            played.insert(played.end(), {"--anim", a});
        played.insert(played.end(), {"--frame", std::to_string(frame)});
    }
    for (const viewstep& s : steps()) {
        SCOPED_TRACE(s.name);
        std::vector<std::string> args = s.opts;
        args.insert(args.begin(), played.begin(), played.end());
        args.insert(args.begin(), both.begin(), both.end());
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
// drawing code from the same state, so no tolerance: every pixel must be equal. The fixture's
// and the samples' animations play in the window, paused at a frame.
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
    {
        SCOPED_TRACE("fixture, animated");
        scratchdir dir;
        dir.write("m.tavrik", programfixture());
        dir.write("a.nsbca", slidefile({slide{"a", 90, 0.01f, 0.005f}}));
        dir.write("a.nsbma", fadefile("a", "mat1", 90));
        compareview(*x, dir.path(""), "m.tavrik", {"a.nsbca", "a.nsbma"});
    }
    {
        SCOPED_TRACE("fixture, a material hidden, framed over every frame");
        scratchdir dir;
        dir.write("m.tavrik", programfixture());
        dir.write("a.nsbca", slidefile({slide{"a", 90, 0.01f, 0.005f}}));
        compareview(*x, dir.path(""), "m.tavrik", {"a.nsbca"}, {"--hide", "mat1", "--fit", "all"});
    }
    // the example once the DS draws something of it
    tavrik::core::result<scene> example = loadscenefile(TAVRIK_SOURCE "/examples/example.tavrik");
    if (example && nothingtodraw(*example).empty()) {
        SCOPED_TRACE("example");
        compareview(*x, TAVRIK_SOURCE "/examples", "example.tavrik");
    }
    if (samplesdir().empty()) return;
    for (const char* name : {"ball", "tower"}) {
        SCOPED_TRACE(name);
        compareview(*x, samplesdir(), std::string(name) + ".tavrik");
    }
    const std::vector<std::string> anims = {"phoenix.nsbca", "phoenix.nsbma", "phoenix.nsbta",
                                            "phoenix.nsbtp"};
    {
        SCOPED_TRACE("phoenix");
        compareview(*x, samplesdir(), "phoenix.tavrik", anims);
    }
    // without its sky, framed over every frame of its flight
    SCOPED_TRACE("phoenix, sky hidden");
    compareview(*x, samplesdir(), "phoenix.tavrik", anims,
                {"--hide", "pCube1", "--hide", "pCube2", "--hide", "pCube3", "--hide", "pSphere1",
                 "--hide", "pSphere2", "--fit", "all"});
}

// With the panel shown, the 512 x 512 right of it is tavrik-render --ds's picture, pixel for
// pixel: the camera frames the model in the area beside the panel.
TEST(tavrikrenderds, pictureequalsthemodelareabesidethepanel)
{
    std::string error;
    std::unique_ptr<xserver> x = startxserver(error);
    if (!x) GTEST_SKIP() << error;
    scratchdir dir;
    dir.write("m.tavrik", programfixture());
    ASSERT_EQ(runchild(TAVRIK_RENDER, {"--ds", "m.tavrik", "picture.png"}, dir.path("")).status, 0);
    std::optional<picture> expected = readpicture(dir.path("picture.png"));
    ASSERT_TRUE(expected);
    std::unique_ptr<child> view = startclient(*x, TAVRIK_VIEW, dir.path(""), {"m.tavrik"});
    ASSERT_TRUE(view);
    const std::string window = findwindow(*x, "tavrik-view", 10);
    ASSERT_NE(window, "");
    std::size_t differ = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        const picture shown = capturewindow(*x, window);
        differ = 512 * 512;
        if (shown.width != 812 || shown.height != 512) continue;
        differ = 0;
        for (int y = 0; y < 512; ++y)
            for (int px = 0; px < 512; ++px) {
                const tavrik::core::rgba a = shown.at(300 + px, y), b = expected->at(px, y);
                differ += a.r != b.r || a.g != b.g || a.b != b.b;
            }
    } while (differ != 0 && std::chrono::steady_clock::now() < end);
    EXPECT_EQ(differ, 0u) << "pixels differ from the picture";
    ASSERT_TRUE(closewindow(*x, window));
    EXPECT_EQ(waitexit(*view, 10), 0);
}
