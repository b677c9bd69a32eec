// tavrik-view closed at many moments of its playback, several windows at once, each on an X
// server of its own: every run ends by itself with status 0 and nothing new on standard error.
// TAVRIK_CLOSES=N runs N closes instead of the usual few hundred (a longer stress by hand).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "support/capture.h"
#include "support/dsfixture.h"
#include "support/samples.h"
#include "support/xwindow.h"

namespace
{

using clock = std::chrono::steady_clock;

constexpr int slots = 16;       // windows open at once
constexpr int closes = 240;     // in all, unless TAVRIK_CLOSES says otherwise
constexpr int latest = 200;     // ms after its window shows that a run is closed, at the most
constexpr double patience = 30; // seconds for a window to show, and for a run to end once closed

// What one run shows: `args` started in `dir`; an animated model's window is found once its
// title shows the frame.
struct viewcase {
    std::string name;
    std::string dir;
    std::vector<std::string> args;
    bool animated = true;
    std::string errors; // what --one-frame on the same files prints on standard error
};

// The animated fixture with and without the panel, the example (nothing plays: closed while
// still), and the samples' animated models when they are there.
std::vector<viewcase> viewcases(const scratchdir& dir)
{
    dir.write("m.tavrik", programfixture());
    dir.write("moves.nsbca", slidefile({slide{"a", 10}}));
    std::vector<viewcase> cases{
        {"fixture", dir.path(""), {"--no-panel", "m.tavrik"}, true, ""},
        {"fixture with the panel", dir.path(""), {"m.tavrik"}, true, ""},
        {"example", TAVRIK_SOURCE "/examples", {"--no-panel", "example.tavrik"}, false, ""},
    };
    if (!samplesdir().empty()) {
        cases.push_back({"dragon", samplesdir(), {"dragon.tavrik"}, true, ""});
        cases.push_back({"phoenix", samplesdir(), {"--no-panel", "phoenix.tavrik"}, true, ""});
        cases.push_back(
            {"a member with four kinds", samplesdir(), {visibilitysamples[0].model}, true, ""});
    }
    return cases;
}

bool showsframe(const viewcase& c, const std::string& title)
{
    if (!c.animated) return title == "tavrik-view";
    return title.starts_with("tavrik-view: ") && title.find(", frame ") != std::string::npos;
}

// The window of the run, once it shows; 0 when the run ends or time runs out first.
unsigned long waitforwindow(xconnection& c, child& run, const viewcase& shown)
{
    const auto end = clock::now() + std::chrono::duration<double>(patience);
    while (clock::now() < end && !reaped(run)) {
        for (const titledwindow& w : topwindows(c))
            if (showsframe(shown, w.title)) return w.id;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}

// "status N", or the signal that ended the run, or that it was still running.
std::string ending(int status)
{
    if (status == -2) return "killed, still running at the time bound";
    if (status > 128) return "ended by signal " + std::string(strsignal(status - 128));
    return "status " + std::to_string(status);
}

// Shows `shown` on the server, closes its window `delay` ms after it shows; what went wrong, or
// "" when the run ended by itself with status 0 and the lines of its load.
std::string closeonce(const xserver& x, xconnection& c, const viewcase& shown, int delay)
{
    std::unique_ptr<child> run = startclient(x, TAVRIK_VIEW, shown.dir, shown.args);
    if (!run) return "it did not start";
    const unsigned long window = waitforwindow(c, *run, shown);
    if (!window) {
        waitexit(*run, 0);
        return "its window did not show; " + ending(run->status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (!sendclose(c, window)) return "the close request could not be sent";
    const int status = waitexit(*run, patience);
    const std::string errors = readtextfile(run->errpath);
    if (status == -1)
        return "still running " + std::to_string(static_cast<int>(patience)) + " s after the close";
    if (status != 0 || errors != shown.errors)
        return ending(status) + ", standard error '" + errors + "'";
    return "";
}

} // namespace

TEST(viewcloses, duringplaybackendwithstatuszero)
{
    scratchdir dir;
    std::vector<viewcase> cases = viewcases(dir);
    std::string error;
    std::unique_ptr<xserver> first = startxserver(error);
    if (!first) GTEST_SKIP() << error;
    // what each case prints on standard error as it loads, whenever it is closed
    std::vector<std::unique_ptr<child>> loads;
    for (const viewcase& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--one-frame");
        loads.push_back(startclient(*first, TAVRIK_VIEW, c.dir, args));
        ASSERT_TRUE(loads.back());
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(waitexit(*loads[i], patience), 0) << cases[i].name;
        cases[i].errors = readtextfile(loads[i]->errpath);
    }
    first.reset();

    const char* asked = std::getenv("TAVRIK_CLOSES");
    const int total = asked && std::atoi(asked) > 0 ? std::atoi(asked) : closes;
    std::atomic<int> next = 0;
    std::mutex lock;
    std::vector<std::string> failures;
    const auto fail = [&](const std::string& what) {
        std::lock_guard<std::mutex> hold(lock);
        failures.push_back(what);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < slots; ++t)
        threads.emplace_back([&] {
            std::string why;
            std::unique_ptr<xserver> x = startxserver(why);
            std::unique_ptr<xconnection> c = x ? connectto(*x) : nullptr;
            if (!c) return fail("no X server: " + why);
            // each case closed at moments spread over the first `latest` ms
            for (int k; (k = next++) < total;) {
                const auto n = static_cast<int>(cases.size());
                const viewcase& shown = cases[static_cast<std::size_t>(k % n)];
                const std::string failure = closeonce(*x, *c, shown, k / n * 37 % latest);
                if (!failure.empty())
                    fail("close " + std::to_string(k) + " (" + shown.name + "): " + failure);
            }
        });
    for (std::thread& t : threads)
        t.join();
    std::string shown;
    for (std::size_t i = 0; i < failures.size() && i < 10; ++i)
        shown += "\n" + failures[i];
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << total
                                  << " closes failed:" << shown;
}
