// The real tavrik under a private X server: its window, the picture, keys and mouse, closing
// the window, and the whole output of every sample run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "classic/listing.h"
#include "core/trace.h"
#include "support/capture.h"
#include "support/xwindow.h"

using namespace tavrik::core;
using namespace tavrik::classic;

namespace fs = std::filesystem;

namespace
{

constexpr double patience = 20; // seconds one step may take before the test gives up
constexpr rgba cleared{51, 51, 51, 255};

const char* const lastkeyhelp = " - P toggles polygon mode\n";

bool nearcolour(rgba a, rgba b)
{
    auto close = [](int x, int y) { return std::abs(x - y) <= 1; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

int drawnpixels(const picture& img)
{
    return static_cast<int>(std::count_if(img.pixels.begin(), img.pixels.end(),
                                          [](rgba p) { return !nearcolour(p, cleared); }));
}

// One tavrik run on its own X server.
class window : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        x = startxserver(error);
        if (!x) GTEST_SKIP() << error;
    }
    // Starts tavrik on `file` inside `dir`; true once its window is up.
    bool open(const std::string& dir, const std::string& file)
    {
        run = startclient(*x, TAVRIK_BINARY, dir, {file});
        if (!run) return false;
        id = findwindow(*x, "tavrik", patience);
        return !id.empty();
    }
    std::string output() const
    {
        return readtextfile(run->outpath);
    }
    // The picture once it differs from `before` (the first frame: once some of it is cleared).
    picture grab(const picture* before = nullptr)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
        picture img;
        do {
            img = capturewindow(*x, id);
            bool ready = before ? img.pixels != before->pixels
                                : drawnpixels(img) < static_cast<int>(img.pixels.size());
            if (ready) return img;
        } while (std::chrono::steady_clock::now() < end);
        return img;
    }
    // Closes the window as a window manager does; the exit status.
    int close()
    {
        if (!closewindow(*x, id)) return -1;
        return waitexit(*run, patience);
    }
    std::unique_ptr<xserver> x;
    std::unique_ptr<child> run;
    std::string id;
};

const fs::path example = fs::path(TAVRIK_SOURCE) / "examples";

TEST_F(window, opensandcloses)
{
    if (!fs::exists(example / "example.tavrik")) GTEST_SKIP() << "no example model";
    ASSERT_TRUE(open(example, "example.tavrik"));
    auto g = windowgeometry(*x, id);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->x, 100);
    EXPECT_EQ(g->y, 100);
    EXPECT_EQ(g->width, 512);
    EXPECT_EQ(g->height, 512);
    EXPECT_EQ(windowname(*x, id), "tavrik");
    // standard output is a file here, which stdio buffers: the help shows only if it was flushed
    EXPECT_TRUE(waitforoutput(*run, lastkeyhelp, patience));

    picture img = grab();
    ASSERT_EQ(img.width, 512);
    ASSERT_EQ(img.height, 512);
    for (auto [px, py] : {std::pair{0, 0}, {511, 0}, {0, 511}, {511, 511}})
        EXPECT_TRUE(nearcolour(img.at(px, py), cleared)) << px << "," << py;
    EXPECT_GT(drawnpixels(img), 512 * 512 / 100) << "no model in the picture";
    EXPECT_EQ(close(), 0);
    EXPECT_TRUE(output().ends_with(lastkeyhelp));
}

TEST_F(window, keysandmouse)
{
    if (!fs::exists(example / "example.tavrik")) GTEST_SKIP() << "no example model";
    tables t;
    ASSERT_TRUE(loadquietly(example / "example.tavrik", t));
    ASSERT_FALSE(t.models.empty());
    const int polys = static_cast<int>(t.models[0].polys.size());
    const int models = static_cast<int>(t.models.size());
    ASSERT_GT(polys, 1);

    ASSERT_TRUE(open(example, "example.tavrik"));
    ASSERT_TRUE(waitforoutput(*run, lastkeyhelp, patience));
    const std::size_t start = output().size();
    picture before = grab();
    auto expectstatus = [&](const std::string& keys, const std::string& lines) {
        SCOPED_TRACE(keys);
        std::string want = output().substr(start) + lines;
        ASSERT_TRUE(xdotool(*x, "windowfocus --sync " + id + " key --delay 30 " + keys));
        EXPECT_TRUE(waitforoutput(*run, want, patience)) << output().substr(start);
        EXPECT_EQ(output().substr(start), want);
    };

    expectstatus("w", "\tWireframe ON\n");
    picture wire = grab(&before);
    EXPECT_TRUE(wire.pixels != before.pixels) << "wireframe did not change the picture";
    EXPECT_LT(drawnpixels(wire), drawnpixels(before));
    expectstatus("W", "\tWireframe OFF\n");
    before = grab(&wire);

    ASSERT_TRUE(xdotool(*x, "mousemove --window " + id +
                                " 200 256 mousedown 1 mousemove --window " + id +
                                " 290 256 mouseup 1"));
    picture turned = grab(&before);
    EXPECT_TRUE(turned.pixels != before.pixels) << "a left drag did not turn the model";
    ASSERT_TRUE(xdotool(*x, "mousemove --window " + id +
                                " 256 200 mousedown 3 mousemove --window " + id +
                                " 256 400 mouseup 3"));
    picture away = grab(&turned);
    EXPECT_LT(drawnpixels(away), drawnpixels(turned)) << "a right drag did not zoom out";

    expectstatus("t b f c", "\tTexturing OFF\n\tCulling OFF\n\tTexture Filtering ON\n"
                            "\tColouring OFF\n");
    expectstatus("F1 Next", ""); // neither vertex nor polygon mode: nothing
    expectstatus("p Next Prior Prior", "\tPolygon Mode ON\n\tModel 0 Polygon 1\n"
                                       "\tModel 0 Polygon 0\n\tModel 0 Polygon " +
                                           std::to_string(polys - 1) + "\n");
    expectstatus("v F1 F1 F2 F5", "\tVertex Mode ON\n\tPolygon Mode ON\n\tModel 0 Polygon " +
                                      std::to_string(polys - 1) + " Vertex 1\n\tModel 0 Polygon " +
                                      std::to_string(polys - 1) + " Vertex 2\n\tModel 0 Polygon " +
                                      std::to_string(polys - 1) + " Vertex 1\n");
    expectstatus("P End", "\tPolygon Mode OFF\n\tModel " + std::to_string(1 % models) + "\n");
    EXPECT_EQ(close(), 0);
}

// The first line where `got` and `want` differ, or "" when they agree.
std::string firstdifference(const std::vector<std::string>& got,
                            const std::vector<std::string>& want)
{
    for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        const char* g = i < got.size() ? got[i].c_str() : "(end of output)";
        const char* w = i < want.size() ? want[i].c_str() : "(end of expected output)";
        if (i >= got.size() || i >= want.size() || got[i] != want[i])
            return "line " + std::to_string(i + 1) + ": got '" + g + "', expected '" + w + "'";
    }
    return "";
}

// Samples whose objects stand too far from the origin for the camera to show them even after
// stepping back (the clock's about 20 units away, beyond the far plane).
const char* const outofview[] = {"clock.tavrik"};

// Every sample run from inside the samples folder, as a user runs it: the whole output up to the
// key help, the exit status, a model in the picture, and its textures on screen.
TEST_F(window, samples)
{
    const fs::path dir = TAVRIK_SAMPLES;
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no samples folder";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".tavrik") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        const fs::path stem = dir / file.stem();
        SCOPED_TRACE(file.filename().string());
        if (!fs::exists(stem.string() + ".expected") || !fs::exists(stem.string() + ".status"))
            continue;
        std::vector<std::string> want = splitlines(readtextfile(stem.string() + ".expected"));
        int status = std::atoi(readtextfile(stem.string() + ".status").c_str());
        if (status != 0) {
            run = startclient(*x, TAVRIK_BINARY, dir, {file.filename()});
            ASSERT_TRUE(run);
            EXPECT_EQ(waitexit(*run, patience), status);
            EXPECT_EQ(firstdifference(splitlines(output()), want), "");
            continue;
        }
        ASSERT_TRUE(open(dir, file.filename()));
        EXPECT_TRUE(waitforoutput(*run, lastkeyhelp, patience));
        const std::size_t end = output().size();
        EXPECT_EQ(firstdifference(splitlines(output()), want), "");

        bool visible = std::find(std::begin(outofview), std::end(outofview), file.filename()) ==
                       std::end(outofview);
        if (!visible) {
            EXPECT_EQ(close(), 0);
            continue;
        }
        // Several models sit outside the first view of the camera, 2.5 units away: step back
        picture first = grab();
        ASSERT_TRUE(xdotool(*x, "mousemove --window " + id +
                                    " 256 50 mousedown 3 mousemove --window " + id +
                                    " 256 450 mouseup 3"));
        picture img = grab(&first);
        EXPECT_GT(drawnpixels(img), 0) << "empty picture";
        if (output().find("convert matid") != std::string::npos) {
            ASSERT_TRUE(xdotool(*x, "windowfocus --sync " + id + " key t"));
            EXPECT_TRUE(waitforoutput(*run, "\tTexturing OFF\n", patience));
            picture untextured = grab(&img);
            EXPECT_TRUE(untextured.pixels != img.pixels) << "the textures did not show";
        }
        EXPECT_EQ(close(), 0);
        EXPECT_EQ(output().find(lastkeyhelp), end - std::string(lastkeyhelp).size());
    }
}

} // namespace
