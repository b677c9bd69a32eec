// The built tavrik-view under a private X server: its window and first frame, every key's
// status line and picture, the drags and the wheel, the animations' clock, closing, damaged
// files and failures.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "core/readpng.h"
#include "filewriter.h"
#include "samplerom.h"
#include "support/capture.h"
#include "support/dsdrawtest.h"
#include "support/dsfixture.h"
#include "support/samples.h"
#include "support/validator.h"
#include "support/xwindow.h"

using namespace tavrik::ds;

namespace
{

constexpr double patience = 20; // seconds one step may take before the test gives up
const char* const lastkeyhelp = " - Home and End show the previous and next model\n";
constexpr int panelat = 300; // the panel's width at start, where the model's area begins

// A picture the viewer saved, read back by tavrik's own PNG reader; none when it does not read.
std::optional<picture> readsaved(const std::string& path)
{
    const std::string png = readtextfile(path);
    tavrik::core::result<tavrik::core::image> img = tavrik::core::readpngbytes(
        std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    if (!img) return std::nullopt;
    return picture{img->width, img->height, std::move(img->texels)};
}

// The mean position of the drawn pixels.
glm::vec2 centroid(const picture& p)
{
    glm::dvec2 sum(0);
    std::size_t n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (!near(p.at(x, y), background, 0)) {
                sum += glm::dvec2(x, y);
                ++n;
            }
    return n ? glm::vec2(sum / static_cast<double>(n)) : glm::vec2(0);
}

class viewwindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        x = startxserver(error);
        if (!x) GTEST_SKIP() << error;
    }
    // Starts tavrik-view without its panel (with `panel`, with it) on `file` and then `anims` in
    // the scratch folder; true once its window, with a title that matches `title`, is up.
    bool open(const std::string& file, const bytes& data,
              const std::vector<std::string>& anims = {}, const std::string& title = "tavrik-view",
              bool panel = false)
    {
        dir.write(file, data);
        std::vector<std::string> args{file};
        if (!panel) args.insert(args.begin(), "--no-panel");
        args.insert(args.end(), anims.begin(), anims.end());
        run = startclient(*x, TAVRIK_VIEW, dir.path(""), args);
        if (!run) return false;
        id = findwindow(*x, title, patience);
        return !id.empty();
    }
    // Presses `key`; what it prints, once that ends a line.
    std::string pressed(const std::string& key)
    {
        const std::string before = output();
        if (!xdotool(*x, "windowfocus --sync " + id + " key " + key)) return "";
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
        std::string out;
        do {
            out = output().substr(before.size());
        } while ((out.empty() || out.back() != '\n') && std::chrono::steady_clock::now() < end);
        return out;
    }
    // Presses `key`; true when what it prints next is `line`.
    bool press(const std::string& key, const std::string& line)
    {
        const std::string before = output();
        if (!xdotool(*x, "windowfocus --sync " + id + " key " + key)) return false;
        waitforoutput(*run, before + line, patience);
        EXPECT_EQ(output().substr(before.size()), line) << "after " << key;
        return output() == before + line;
    }
    // The window's title once it is `want`, or once it differs from `before` when `want` is
    // empty; the last one when time runs out.
    std::string titleuntil(const std::string& want, const std::string& before = "")
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
        std::string title;
        do {
            title = windowname(*x, id);
            if (want.empty() ? title != before : title == want) break;
        } while (std::chrono::steady_clock::now() < end);
        return title;
    }
    std::string output() const
    {
        return readtextfile(run->outpath);
    }
    std::string errors() const
    {
        return readtextfile(run->errpath);
    }
    // The picture once it differs from `before` (the first frame: once anything is drawn).
    picture grab(const picture* before = nullptr)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
        picture img;
        do {
            img = capturewindow(*x, id);
            if (before ? img.pixels != before->pixels : drawn(img) > 0) return img;
        } while (std::chrono::steady_clock::now() < end);
        return img;
    }
    // The window's picture once it shows what tavrik-render --ds draws of `file`. Until the
    // viewer's first frame the window holds no picture of its own, and on a loaded machine it
    // stays so for a while: a wait for a steady picture could take that for the first frame.
    picture grabrendered(const std::string& file)
    {
        const childrun r = runchild(TAVRIK_RENDER, {"--ds", file, "rendered.png"}, dir.path(""));
        EXPECT_EQ(r.status, 0) << r.err;
        std::optional<picture> want = readpicture(dir.path("rendered.png"));
        if (!want) return {};
        EXPECT_EQ(windowdiff(*x, id, *want, patience), 0u) << "not tavrik-render --ds's picture";
        return capturewindow(*x, id);
    }
    // True once the window right of `left` shows what tavrik-render --ds draws of `file`: the
    // viewer has drawn a frame.
    bool modelshown(const std::string& file, int left)
    {
        const childrun r = runchild(TAVRIK_RENDER, {"--ds", file, "rendered.png"}, dir.path(""));
        EXPECT_EQ(r.status, 0) << r.err;
        const std::optional<picture> want = readpicture(dir.path("rendered.png"));
        if (!want) return false;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
        do {
            const picture shown = capturewindow(*x, id);
            if (shown.width != left + want->width || shown.height != want->height) continue;
            bool same = true;
            for (int y = 0; y < shown.height && same; ++y)
                for (int px = 0; px < want->width && same; ++px)
                    same = shown.at(left + px, y) == want->at(px, y);
            if (same) return true;
        } while (std::chrono::steady_clock::now() < end);
        ADD_FAILURE() << "the model is not tavrik-render --ds's picture";
        return false;
    }
    // The window's picture once its panel has settled, which takes it two frames (the first
    // lays it out without its scrollbar). `saved` is the line of an S pressed after the first
    // frame: the frame it saves in is a later one, and once the next key's line comes, that
    // frame is shown.
    picture grabsettled(const std::string& file, const std::string& saved)
    {
        if (!modelshown(file, panelat)) return {};
        EXPECT_TRUE(press("s", saved));
        EXPECT_TRUE(press("r", "\tView reset\n"));
        return capturewindow(*x, id);
    }
    // The picture once it equals `want`, or the last one when time runs out.
    picture grabuntil(const picture& want)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
        picture img;
        do {
            img = capturewindow(*x, id);
        } while (img.pixels != want.pixels && std::chrono::steady_clock::now() < end);
        return img;
    }
    int close()
    {
        if (!closewindow(*x, id)) return -1;
        return waitexit(*run, patience);
    }
    scratchdir dir;
    std::unique_ptr<xserver> x;
    std::unique_ptr<child> run;
    std::string id;
};

TEST_F(viewwindow, keysanddragschangethepicture)
{
    ASSERT_TRUE(open("m.tavrik", programfixture()));
    auto g = windowgeometry(*x, id);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 512);
    EXPECT_EQ(g->height, 512);
    ASSERT_TRUE(waitforoutput(*run, lastkeyhelp + std::string("\tModel 0 'a'\n"), patience));
    const picture start = grabrendered("m.tavrik");
    EXPECT_TRUE(borderclear(start));
    EXPECT_GT(drawn(start), start.pixels.size() / 20);

    picture before = start;
    std::size_t seen = output().size();
    // each key: its status line at once, and a new picture; pressed twice, the first back
    struct keycase {
        const char* key;
        const char* on;
        const char* off;
    };
    const keycase keys[] = {
        {"t", "\tTexturing OFF\n", "\tTexturing ON\n"},
        {"c", "\tColouring OFF\n", "\tColouring ON\n"},
        {"w", "\tWireframe ON\n", "\tWireframe OFF\n"},
        {"b", "\tCulling OFF\n", "\tCulling ON\n"},
        {"f", "\tTexture Filtering ON\n", "\tTexture Filtering OFF\n"},
        {"l", "\tLighting OFF\n", "\tLighting ON\n"},
        {"End", "\tModel 1 'b'\n", nullptr},
        {"Home", "\tModel 0 'a'\n", nullptr},
    };
    for (const keycase& k : keys) {
        SCOPED_TRACE(k.key);
        ASSERT_TRUE(xdotool(*x, "windowfocus --sync " + id + " key " + k.key));
        EXPECT_TRUE(waitforoutput(*run, output().substr(0, seen) + k.on, patience));
        EXPECT_EQ(output().substr(seen), k.on);
        seen = output().size();
        picture changed = grab(&before);
        EXPECT_TRUE(changed.pixels != before.pixels) << "the picture did not change";
        if (k.off) {
            ASSERT_TRUE(xdotool(*x, "windowfocus --sync " + id + " key " + k.key));
            EXPECT_TRUE(waitforoutput(*run, output().substr(0, seen) + k.off, patience));
            seen = output().size();
        }
        if (std::string(k.key) == "End") {
            before = changed;
            continue;
        }
        before = grabuntil(start);
        EXPECT_TRUE(before.pixels == start.pixels) << "the picture did not come back";
    }

    // a middle drag pans, R resets; a left drag turns, a right drag and the wheel zoom out
    auto drag = [&](int button, int x0, int y0, int x1, int y1) {
        return xdotool(*x, "mousemove --window " + id + " " + std::to_string(x0) + " " +
                               std::to_string(y0) + " mousedown " + std::to_string(button) +
                               " mousemove --window " + id + " " + std::to_string(x1) + " " +
                               std::to_string(y1) + " mouseup " + std::to_string(button));
    };
    ASSERT_TRUE(drag(2, 256, 256, 336, 226));
    picture panned = grab(&start);
    EXPECT_NEAR(centroid(panned).x, centroid(start).x + 80, 8);
    EXPECT_NEAR(centroid(panned).y, centroid(start).y - 30, 8);
    EXPECT_TRUE(press("r", "\tView reset\n"));
    EXPECT_TRUE(grabuntil(start).pixels == start.pixels) << "R did not reset the view";

    ASSERT_TRUE(drag(1, 200, 256, 260, 280));
    picture turned = grab(&start);
    EXPECT_TRUE(turned.pixels != start.pixels);
    ASSERT_TRUE(drag(3, 256, 100, 256, 200));
    picture away = grab(&turned);
    EXPECT_LT(drawn(away), drawn(turned) * 2 / 3);
    ASSERT_TRUE(xdotool(*x, "mousemove --window " + id + " 256 256 click 5")); // wheel towards
    picture farther = grab(&away);
    EXPECT_LT(drawn(farther), drawn(away));
    ASSERT_TRUE(xdotool(*x, "mousemove --window " + id + " 256 256 click 4 click 4"));
    EXPECT_GT(drawn(grab(&farther)), drawn(farther));

    // the picture keeps its aspect when the window changes shape: the model as wide as before
    EXPECT_TRUE(press("r", "\tView reset\n"));
    EXPECT_TRUE(grabuntil(start).pixels == start.pixels);
    ASSERT_TRUE(xdotool(*x, "windowsize --sync " + id + " 700 512"));
    picture wide;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
    do {
        wide = capturewindow(*x, id);
    } while ((wide.width != 700 || drawn(wide) != drawn(start)) &&
             std::chrono::steady_clock::now() < end);
    EXPECT_EQ(wide.width, 700);
    EXPECT_EQ(drawn(wide), drawn(start));
    EXPECT_TRUE(borderclear(wide));

    // with no animation beside the model, the animation keys say so and change nothing
    EXPECT_TRUE(press("r", "\tView reset\n"));
    for (const char* key : {"space", "period", "comma", "a"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(press(key, "\tNo animation\n"));
    }
    EXPECT_EQ(windowname(*x, id), "tavrik-view");

    EXPECT_EQ(close(), 0);
    EXPECT_EQ(errors(), "");
}

// The animation found beside the model plays by the time that passes; Space pauses and plays,
// the steps and A change the picture, and each prints its line; the title shows the frame.
TEST_F(viewwindow, playspausesstepsandswitches)
{
    // any name: it is found by its magic, and by the name of its first animation
    dir.write("moves.bin", slidefile({slide{"a", 10}, slide{"a", 20, 0, 0.05f}, slide{"b", 12}}));
    ASSERT_TRUE(open("m.tavrik", programfixture(), {}, "tavrik-view: m.tavrik, frame [0-9]*"));
    ASSERT_TRUE(waitforoutput(*run,
                              lastkeyhelp + std::string("\tAnimation file moves.bin\n"
                                                        "\tModel 0 'a'\n"
                                                        "\tJoint animation 'a', 10 frames\n"),
                              patience));
    const std::string first = windowname(*x, id);
    EXPECT_NE(titleuntil("", first), first) << "the frame does not advance";

    const std::string pause = pressed("space");
    ASSERT_EQ(pause.rfind("\tPaused at frame ", 0), 0u) << pause;
    const int frame = std::atoi(pause.c_str() + 17);
    EXPECT_EQ(pause, "\tPaused at frame " + std::to_string(frame) + "\n");
    ASSERT_GE(frame, 0);
    ASSERT_LT(frame, 10);
    const std::string title = "tavrik-view: m.tavrik, frame ";
    EXPECT_EQ(titleuntil(title + std::to_string(frame)), title + std::to_string(frame));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the paused frame's redraw
    const picture paused = grab();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(capturewindow(*x, id).pixels == paused.pixels) << "the picture moves when paused";

    const int next = (frame + 1) % 10;
    EXPECT_TRUE(press("period", "\tFrame " + std::to_string(next) + "\n"));
    EXPECT_EQ(titleuntil(title + std::to_string(next)), title + std::to_string(next));
    const picture stepped = grab(&paused);
    EXPECT_TRUE(stepped.pixels != paused.pixels);
    EXPECT_TRUE(press("comma", "\tFrame " + std::to_string(frame) + "\n"));
    EXPECT_TRUE(grabuntil(paused).pixels == paused.pixels) << "the step back did not come back";

    // A: the next joint animation, then the rest pose, then the first again, each from frame 0
    picture last = paused;
    for (const char* line :
         {"\tJoint animation 'a', 20 frames\n", "\tNo joint animation: rest pose\n",
          "\tJoint animation 'a', 10 frames\n"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(press("a", line));
        EXPECT_EQ(titleuntil(title + "0"), title + "0");
        const picture shown = grab(&last);
        EXPECT_TRUE(shown.pixels != last.pixels);
        last = shown;
    }
    // the steps wrap at the joint animation's frame count; a step while playing pauses
    EXPECT_TRUE(press("comma", "\tFrame 9\n"));
    EXPECT_TRUE(press("space", "\tPlaying\n"));
    EXPECT_NE(titleuntil("", title + "9"), title + "9") << "the frame does not advance";
    EXPECT_EQ(pressed("period").rfind("\tPaused at frame ", 0), 0u);

    // another model plays its own first joint animation, from frame 0
    EXPECT_TRUE(press("End", "\tModel 1 'b'\n\tJoint animation 'b', 12 frames\n"));
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(errors(), "");
}

// Files that cannot be played each get one line on standard error, and the model shows with
// what can be played.
TEST_F(viewwindow, animationfilesthatcannotplay)
{
    dir.write("d.nsbca", damagedslidefile());
    const std::string junk = "this is not an animation file";
    dir.write("junk.nsbca", bytes(junk.begin(), junk.end()));
    ASSERT_TRUE(open("m.tavrik", programfixture(), {"junk.nsbca", "d.nsbca", "none.nsbca"},
                     "tavrik-view.*"));
    ASSERT_TRUE(waitforoutput(*run,
                              lastkeyhelp + std::string("\tAnimation file d.nsbca\n"
                                                        "\tModel 0 'a'\n"
                                                        "\tJoint animation 'a', 2 frames\n"),
                              patience));
    const std::vector<std::string> lines = splitlines(errors());
    ASSERT_EQ(lines.size(), 3u) << errors();
    EXPECT_EQ(lines[0].rfind("tavrik-view: junk.nsbca: not an animation file", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "tavrik-view: none.nsbca: cannot be read: No such file or directory");
    EXPECT_EQ(lines[2].rfind("tavrik-view: d.nsbca: animation 'broken' at 0x", 0), 0u) << lines[2];
    EXPECT_GT(drawn(grab()), 0u);
    EXPECT_EQ(close(), 0);
}

// The panel at the left at start, the model in the 512 x 512 beside it; Tab hides the panel and
// the model's area grows to the whole window, the same picture of the model moved to its
// middle; Tab again brings the first picture back.
TEST_F(viewwindow, tabhidesandshowsthepanel)
{
    ASSERT_TRUE(open("m.tavrik", programfixture(), {}, "tavrik-view", true));
    auto g = windowgeometry(*x, id);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 812);
    EXPECT_EQ(g->height, 512);
    ASSERT_TRUE(waitforoutput(*run, lastkeyhelp + std::string("\tModel 0 'a'\n"), patience));
    const picture start =
        grabsettled("m.tavrik", "\tSaved tavrik-view-1.png: model 0 'a', 512x512\n");
    // the columns of the panel against those of the model area
    auto columns = [](const picture& p, int x0, int x1) {
        std::size_t n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = x0; x < x1; ++x)
                n += near(p.at(x, y), background, 0) ? 0 : 1;
        return n;
    };
    EXPECT_GT(columns(start, 0, 300), 300u * 512 / 2) << "no panel";

    EXPECT_TRUE(press("Tab", "\tPanel OFF\n"));
    const picture whole = grab(&start);
    EXPECT_EQ(columns(whole, 0, 150), 0u);
    EXPECT_EQ(columns(whole, 662, 812), 0u);
    std::size_t moved = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 150; x < 662; ++x)
            moved += whole.at(x, y) == start.at(x + 150, y) ? 0 : 1;
    EXPECT_EQ(moved, 0u) << "the model is not the same 150 pixels to the left";
    EXPECT_GT(columns(whole, 150, 662), 512u * 512 / 20);

    EXPECT_TRUE(press("Tab", "\tPanel ON\n"));
    EXPECT_TRUE(grabuntil(start).pixels == start.pixels) << "the panel did not come back";
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(errors(), "");
}

// A click on a file in the panel's tree opens it, with the lines that Page Down prints; text
// typed into the filter narrows the tree and reaches none of the keys.
TEST_F(viewwindow, panelfilelistopensfiles)
{
    fixturemodel plain;
    plain.name = "x";
    plain.lists = {quadlist(quad{})};
    dir.write("a.narc", writenarc({programfixture(), fixturefile({plain})}));
    dir.write("b.tavrik", fixturefile({plain}));
    run = startclient(*x, TAVRIK_VIEW, dir.path(""), {"a.narc", "b.tavrik"});
    ASSERT_TRUE(run);
    id = findwindow(*x, "tavrik-view: a.narc/0", patience);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(waitforoutput(*run, "\tFile 1/3 a.narc/0\n\tModel 0 'a'\n", patience));
    dir.write("first.tavrik", programfixture());
    ASSERT_TRUE(modelshown("first.tavrik", panelat)); // the rows are laid out
    // Dear ImGui's default layout: the Files header, the filter box at y 31 to 50, the count,
    // then the list's rows from y 79, 17 pixels apart
    auto clickat = [&](int px, int py) {
        return xdotool(*x, "mousemove --window " + id + " " + std::to_string(px) + " " +
                               std::to_string(py) + " click 1");
    };
    // the rows: the archive open, its two files, the loose file
    std::string before = output();
    ASSERT_TRUE(clickat(100, 79 + 3 * 17 + 6));
    EXPECT_TRUE(waitforoutput(*run, before + "\tFile 3/3 b.tavrik\n\tModel 0 'x'\n", patience))
        << output().substr(before.size());
    EXPECT_EQ(titleuntil("tavrik-view: b.tavrik"), "tavrik-view: b.tavrik");

    // a click on the filter box, text typed and a click on a row, all taken in at once: each
    // goes where the one before sends it, the text into the box and the click to the row that
    // the text leaves there
    before = output();
    ASSERT_EQ(kill(run->pid, SIGSTOP), 0);
    const bool onbox = clickat(100, 40);
    const bool typed = xdotool(*x, "type --window " + id + " narc/1");
    const bool onrow = clickat(100, 79 + 17 + 6);
    ASSERT_EQ(kill(run->pid, SIGCONT), 0);
    EXPECT_TRUE(onbox);
    EXPECT_TRUE(typed);
    ASSERT_TRUE(onbox && typed && onrow);
    EXPECT_TRUE(waitforoutput(*run, before + "\tFile 2/3 a.narc/1\n\tModel 0 'x'\n", patience))
        << output().substr(before.size());
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(errors(), "");
}

// The panel's edge dragged, even in one quick move, makes the panel wider and the model's area
// narrower, and the panel keeps that width when Tab hides and shows it.
TEST_F(viewwindow, paneledgedragkeepsitswidth)
{
    ASSERT_TRUE(open("m.tavrik", programfixture(), {}, "tavrik-view", true));
    ASSERT_TRUE(waitforoutput(*run, lastkeyhelp + std::string("\tModel 0 'a'\n"), patience));
    ASSERT_TRUE(modelshown("m.tavrik", panelat)); // the panel's edge is laid out
    ASSERT_TRUE(xdotool(*x, "mousemove --window " + id +
                                " 301 300 mousedown 1 mousemove --window " + id +
                                " 351 300 mousemove --window " + id +
                                " 401 300 mouseup 1 mousemove --window " + id + " 700 500"));
    EXPECT_TRUE(press("s", "\tSaved tavrik-view-1.png: model 0 'a', 412x512\n"));
    EXPECT_TRUE(press("Tab", "\tPanel OFF\n"));
    EXPECT_TRUE(press("s", "\tSaved tavrik-view-2.png: model 0 'a', 812x512\n"));
    EXPECT_TRUE(press("Tab", "\tPanel ON\n"));
    EXPECT_TRUE(press("s", "\tSaved tavrik-view-3.png: model 0 'a', 412x512\n"));
    std::optional<picture> wide = readsaved(dir.path("tavrik-view-1.png")),
                           again = readsaved(dir.path("tavrik-view-3.png"));
    ASSERT_TRUE(wide && again);
    EXPECT_TRUE(wide->pixels == again->pixels);
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(errors(), "");
}

// S saves the model's area as the window shows it, equal to tavrik-render --ds's picture, under
// the first number free; with the grid and the joints once G and J draw them. E exports the
// model shown as tavrik-gltf does, with its animation; X with no texture shown large says so.
TEST_F(viewwindow, savesthepicturethemodelandthetexture)
{
    dir.write("a.nsbca", slidefile({slide{"a", 90, 0.01f, 0.005f}}));
    dir.write("tavrik-view-2.png", {1});
    ASSERT_TRUE(open("m.tavrik", programfixture(), {}, "tavrik-view.*", true));
    ASSERT_TRUE(waitforoutput(*run, "\tJoint animation 'a', 90 frames\n", patience));
    const std::string paused = pressed("space");
    ASSERT_EQ(paused.rfind("\tPaused at frame ", 0), 0u) << paused;
    const std::string frame = paused.substr(17, paused.size() - 18);

    // the window's 512 x 512 beside the panel, once it is `want`
    const auto shownas = [&](const picture& want) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
        std::size_t differ = 0;
        do {
            const picture shown = capturewindow(*x, id);
            differ = want.pixels.size();
            if (shown.width != 812 || shown.height != 512 || want.width != 512) continue;
            differ = 0;
            for (int y = 0; y < 512; ++y)
                for (int px = 0; px < 512; ++px)
                    differ += shown.at(300 + px, y) != want.at(px, y);
        } while (differ != 0 && std::chrono::steady_clock::now() < end);
        return differ;
    };
    const std::string line = ": model 0 'a', 512x512, frame " + frame + "\n";
    EXPECT_TRUE(press("s", "\tSaved tavrik-view-1.png" + line));
    std::optional<picture> plain = readsaved(dir.path("tavrik-view-1.png"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(shownas(*plain), 0u) << "pixels differ from the window";
    const childrun r = runchild(
        TAVRIK_RENDER, {"--ds", "--anim", "a.nsbca", "--frame", frame, "m.tavrik", "r.png"},
        dir.path(""));
    ASSERT_EQ(r.status, 0) << r.err;
    std::optional<picture> rendered = readpicture(dir.path("r.png"));
    ASSERT_TRUE(rendered);
    EXPECT_TRUE(rendered->pixels == plain->pixels) << "not tavrik-render --ds's picture";

    EXPECT_TRUE(press("g", "\tGrid ON\n"));
    EXPECT_TRUE(press("j", "\tJoints ON\n"));
    EXPECT_TRUE(press("s", "\tSaved tavrik-view-3.png" + line));
    std::optional<picture> guided = readsaved(dir.path("tavrik-view-3.png"));
    ASSERT_TRUE(guided);
    EXPECT_EQ(shownas(*guided), 0u) << "pixels differ from the window";
    std::size_t grid = 0, joints = 0;
    for (const tavrik::core::rgba& p : guided->pixels) {
        grid += near(p, {115, 115, 115, 255}, 1);
        joints += near(p, {51, 230, 255, 255}, 1);
    }
    EXPECT_GT(grid, 500u);
    EXPECT_GE(joints, 9u);

    const std::string exported = pressed("e");
    EXPECT_EQ(exported.rfind("\tSaved tavrik-view-1.glb: model 0 'a', ", 0), 0u) << exported;
    EXPECT_TRUE(exported.ends_with(", 1 animation\n")) << exported;
    const childrun g = runchild(TAVRIK_GLTF, {"--model", "0", "m.tavrik", "ref.glb"}, dir.path(""));
    ASSERT_EQ(g.status, 0) << g.err;
    EXPECT_TRUE(readtextfile(dir.path("tavrik-view-1.glb")) == readtextfile(dir.path("ref.glb")))
        << "not what tavrik-gltf exports";
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error, warning;
    EXPECT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, dir.path("tavrik-view-1.glb")))
        << error;
    EXPECT_EQ(model.animations.size(), 1u);
    if (novalidator().empty()) {
        const std::string file = dir.path("tavrik-view-1.glb");
        const std::map<std::string, std::string> report = validate({file});
        ASSERT_EQ(report.count(file), 1u);
        EXPECT_EQ(report.at(file).rfind("0 errors, 0 warnings", 0), 0u) << report.at(file);
    }

    EXPECT_TRUE(press("x", "\tNo texture shown large\n"));
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(errors(), "");
}

// Several model files, here the models of an archive and a loose one: Page Up and Page Down
// step through them, wrapping, past one that shows nothing, each with its status line and the
// path in the title; Home and End still step through the models of one.
TEST_F(viewwindow, stepsthroughfiles)
{
    fixturemodel plain;
    plain.name = "x";
    plain.lists = {quadlist(quad{})};
    dir.write("a.narc", writenarc({programfixture(), bytes{1, 2}, damagedfixture(true),
                                   fixturefile({plain})}));
    dir.write("b.tavrik", fixturefile({plain}));
    run = startclient(*x, TAVRIK_VIEW, dir.path(""), {"a.narc", "b.tavrik"});
    ASSERT_TRUE(run);
    id = findwindow(*x, "tavrik-view: a.narc/0", patience);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(waitforoutput(
        *run,
        lastkeyhelp + std::string(" - Page Up and Page Down show the previous and next model "
                                  "file\n\tFile 1/4 a.narc/0\n\tModel 0 'a'\n"),
        patience));
    EXPECT_TRUE(press("End", "\tModel 1 'b'\n"));
    EXPECT_TRUE(press("Page_Down", "\tFile 3/4 a.narc/3\n\tModel 0 'x'\n"));
    EXPECT_EQ(titleuntil("tavrik-view: a.narc/3"), "tavrik-view: a.narc/3");
    EXPECT_TRUE(press("Page_Down", "\tFile 4/4 b.tavrik\n\tModel 0 'x'\n"));
    EXPECT_TRUE(press("Page_Down", "\tFile 1/4 a.narc/0\n\tModel 0 'a'\n"));
    EXPECT_TRUE(press("Page_Up", "\tFile 4/4 b.tavrik\n\tModel 0 'x'\n"));
    EXPECT_EQ(close(), 0);
    // the file that shows nothing says so each time it is stepped past
    const std::vector<std::string> lines = splitlines(errors());
    ASSERT_EQ(lines.size(), 1u) << errors();
    EXPECT_EQ(lines[0].rfind("tavrik-view: a.narc/2: nothing to draw", 0), 0u) << lines[0];
}

// Models of the ROM image of the samples through member paths: one in an archive compressed
// inside it, with its textures and its animation from other members, then the same archive
// stored plain elsewhere.
TEST_F(viewwindow, samplesthroughmemberpaths)
{
    TAVRIK_NEED_SAMPLES();
    const std::string lobby = readtextfile(samplesdir() + "/lobby.narc");
    dir.write("s.nds", samplerom({{"lobby.narc", bytes(lobby.begin(), lobby.end())}}, 0));
    run =
        startclient(*x, TAVRIK_VIEW, dir.path(""), {"s.nds/c0/lobby/139", "s.nds/c0/a/0/8/1/140"});
    ASSERT_TRUE(run);
    id = findwindow(*x, "tavrik-view: s.nds/c0/lobby/139.*", patience);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(waitforoutput(*run,
                              "\tFile 1/2 s.nds/c0/lobby/139\n"
                              "\tAnimation file s.nds/c0/lobby/194\n"
                              "\ttextures from s.nds/c0/lobby/160\n"
                              "\tModel 0 'balloon_r'\n",
                              patience));
    EXPECT_GT(drawn(grab()), 0u);
    EXPECT_TRUE(press("Page_Down", "\tFile 2/2 s.nds/c0/a/0/8/1/140\n"
                                   "\tAnimation file s.nds/c0/a/0/8/1/195\n"
                                   "\ttextures from s.nds/c0/a/0/8/1/161\n"
                                   "\tModel 0 'balloon_y'\n"
                                   "\tNo joint animation: rest pose\n"));
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(errors(), "");
}

TEST_F(viewwindow, damagedmodelshowswhatwasbuiltwithoneline)
{
    const bytes file = damagedfixture(false);
    std::optional<scene> s = loadfixture(file);
    ASSERT_TRUE(s);
    ASSERT_TRUE(open("m.tavrik", file));
    ASSERT_TRUE(waitforoutput(*run, "\tModel 0 'm'\n", patience));
    char at[32];
    std::snprintf(at, sizeof at, "0x%zx", s->models[0].source.streamoffset + 8);
    EXPECT_EQ(errors(), std::string("tavrik-view: m.tavrik: model 0 'm': damaged at byte ") + at +
                            ": render command stream: unknown code 1f\n");
    EXPECT_GT(drawn(grab()), 0u);
    EXPECT_EQ(close(), 0);
}

// Closing the window while an animation plays, at different moments of its frames, ends the run
// with status 0 and nothing on standard error, every time: after the close nothing touches the
// window, the playback timer included.
TEST_F(viewwindow, closesduringplayback)
{
    dir.write("moves.nsbca", slidefile({slide{"a", 10}}));
    for (int k = 0; k < 40; ++k) {
        SCOPED_TRACE("close " + std::to_string(k));
        ASSERT_TRUE(open("m.tavrik", programfixture(), {}, "tavrik-view: m.tavrik, frame [0-9]*"));
        // 0 to 47 ms after the window shows: across the 33 ms of a frame and the next
        std::this_thread::sleep_for(std::chrono::milliseconds(k * 7 % 48));
        EXPECT_EQ(close(), 0) << errors();
        EXPECT_EQ(errors(), "");
    }
}

TEST_F(viewwindow, oneframeendsbyitself)
{
    dir.write("m.tavrik", programfixture());
    run = startclient(*x, TAVRIK_VIEW, dir.path(""), {"--one-frame", "m.tavrik"});
    ASSERT_TRUE(run);
    EXPECT_EQ(waitexit(*run, patience), 0);
    EXPECT_TRUE(output().ends_with(lastkeyhelp + std::string("\tModel 0 'a'\n")));
    EXPECT_EQ(errors(), "");
}

TEST_F(viewwindow, escandqclosewithstatuszero)
{
    for (const char* key : {"Escape", "q", "Q"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(open("m.tavrik", programfixture()));
        ASSERT_TRUE(xdotool(*x, "windowfocus --sync " + id + " key " + key));
        EXPECT_EQ(waitexit(*run, patience), 0);
        EXPECT_EQ(errors(), "");
    }
}

// A --hide name that no model of the run has gets one line; one that a model has, none.
TEST_F(viewwindow, hidingnamesnomodelhas)
{
    dir.write("m.tavrik", programfixture());
    dir.write("n.tavrik", programfixture());
    struct namecase {
        const char* name;
        std::vector<std::string> args;
        std::string errors;
    };
    const namecase cases[] = {
        {"a node and a material", {"--hide", "mat1", "--hide", "node", "m.tavrik"}, ""},
        {"one unknown among them",
         {"--hide", "mat1", "--hide", "sky\x1b", "m.tavrik"},
         "tavrik-view: --hide 'sky\\x1B': no model shown has a node or material of that name\n"},
        {"of several files, said at the end",
         {"--hide", "sky", "m.tavrik", "n.tavrik"},
         "tavrik-view: --hide 'sky': no model shown has a node or material of that name\n"},
    };
    for (const namecase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--one-frame");
        run = startclient(*x, TAVRIK_VIEW, dir.path(""), args);
        ASSERT_TRUE(run);
        EXPECT_EQ(waitexit(*run, patience), 0);
        EXPECT_EQ(errors(), c.errors);
    }
}

} // namespace

TEST(tavrikview, withoutadisplayonelinethatpointstotavrikrender)
{
    scratchdir dir;
    dir.write("m.tavrik", programfixture());
    struct displaycase {
        const char* name;
        std::string display;
        std::string line;
    };
    const displaycase cases[] = {
        {"DISPLAY not set", "DISPLAY=", "cannot open a display (DISPLAY is not set)"},
        {"no server there", "DISPLAY=:9876", "cannot open display ':9876'"},
    };
    for (const displaycase& c : cases) {
        SCOPED_TRACE(c.name);
        childrun r = runchild(TAVRIK_VIEW, {"m.tavrik"}, dir.path(""), {c.display});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tavrik-view: " + c.line +
                             "; tavrik-render --ds draws the same pictures to files\n");
    }
}

TEST(tavrikview, failuresendwithonelineandstatusone)
{
    scratchdir dir;
    dir.write("empty.tavrik", damagedfixture(true));
    dir.write("junk.tavrik", bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'});
    struct failcase {
        const char* name;
        std::vector<std::string> args;
        std::string start; // of the one line
    };
    const failcase cases[] = {
        {"nothing to draw",
         {"empty.tavrik"},
         "tavrik-view: empty.tavrik: nothing to draw: model 0 'm': damaged at byte "},
        {"not a model file",
         {"junk.tavrik"},
         "tavrik-view: junk.tavrik: not a model file (it does not start with BMD0)"},
        {"missing file",
         {"none.tavrik"},
         "tavrik-view: none.tavrik: cannot be read: No such file or directory"},
    };
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.name);
        childrun r = runchild(TAVRIK_VIEW, c.args, dir.path(""));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(c.start, 0), 0u) << r.err;
        EXPECT_EQ(splitlines(r.err).size(), 1u) << r.err;
    }
    childrun none = runchild(TAVRIK_VIEW, {});
    EXPECT_NE(none.status, 0);
    childrun help = runchild(TAVRIK_VIEW, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--one-frame"), std::string::npos);
}
