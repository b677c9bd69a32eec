// The parts of the batch runs over containers: the inputs and output names the arguments give,
// work finished in order with its bytes bounded, and the progress bar.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "programs/shared/batchinputs.h"
#include "programs/shared/progress.h"
#include "programs/shared/workers.h"
#include "support/filestest.h"

using namespace tavrik;
using programs::batchinput;

namespace
{

using lines = std::vector<std::string>;

} // namespace

// Results reach the test through three callbacks: models or unreadable arguments, texture files,
// and problems in containers. The temporary directory's prefix is cut from each path so that the
// expected text doesn't depend on where it lies.
TEST(forbatch, inputsandnames)
{
    tempdir dir;
    const bytes hero = texmodel("hero", {}), ship = texmodel("ship", {});
    // Members of an archive without names are known by position: a/0/1 holds hero as 0, a texture
    // as 1 and a compressed archive as 2, so ship inside that is a/0/1/2/0.
    wrom r;
    r.root = {wfolder("a", {wfolder("0", {wfile("1", writenarc({hero, texfile({"t"}, {}),
                                                                lz10(writenarc({ship}))}))})}),
              wfile("named.narc", lz11(writenarc(std::vector<wentry>{wfile("hero.tavrik", hero),
                                                                     wfile("odd name!", ship)}))),
              wfile("bad.narc", bytes{'N', 'A', 'R', 'C', 0, 0})};
    dir.put("game.nds", writerom(r));
    dir.put("loose/x.tavrik", hero);
    dir.put("loose/deep/y.narc", writenarc({ship}));
    // Lies in a searched directory and is expected in none of the three lists; only the texture
    // file given as an argument itself is reported.
    dir.put("loose/t.nsbtx", texfile({"t"}, {}));
    dir.put("tex.nsbtx", texfile({"t"}, {}));
    dir.put("m.tavrik", ship);
    const std::string d = dir.path + "/";
    lines inputs, textures, problems;
    programs::forbatch(
        {d + "game.nds", d + "loose", d + "m.tavrik", d + "tex.nsbtx", d + "none.tavrik",
         d + "game.nds/a/0/1/0"},
        [&](batchinput in) {
            std::optional<files::buffer> bytes;
            // An input with an error has nothing to load, so `bytes` stays empty and the line
            // below takes the error's text instead.
            if (!in.error) bytes = files::loadfile(in.r.file).value();
            inputs.push_back(
                in.path.substr(d.size()) + " -> " +
                (bytes ? programs::outname(in, *bytes) : in.out + " ! " + in.error->text));
        },
        [&](files::neighbour n) { textures.push_back(n.path.substr(d.size())); },
        [&](const tavrik::core::diagnostic& p) {
            problems.push_back(p.path.substr(d.size()) + ": " + p.text);
        });
    // The order is part of the check: arguments in turn, and deep/ before x.tavrik although x was
    // written first. A numbered member gets its model's name added (0_hero), and a member given
    // directly loses the folders before it.
    EXPECT_EQ(inputs, (lines{
                          "game.nds/a/0/1/0 -> game/a/0/1/0_hero",
                          "game.nds/a/0/1/2/0 -> game/a/0/1/2/0_ship",
                          "game.nds/named.narc/hero.tavrik -> game/named.narc/hero",
                          "game.nds/named.narc/odd name! -> game/named.narc/odd_name_",
                          "loose/deep/y.narc/0 -> loose/deep/y/0_ship",
                          "loose/x.tavrik -> loose/x",
                          "m.tavrik -> m",
                          "none.tavrik -> none ! cannot be read: No such file or directory",
                          "game.nds/a/0/1/0 -> 0_hero",
                      }));
    EXPECT_EQ(textures, lines{"tex.nsbtx"});
    ASSERT_EQ(problems.size(), 1u);
    // Only the start is compared, which leaves the wording of the message free.
    EXPECT_EQ(problems[0].rfind("game.nds/bad.narc: ", 0), 0u) << problems[0];
}

TEST(workers, finishinorder)
{
    for (unsigned jobs : {1u, 8u}) {
        SCOPED_TRACE(jobs);
        // A plain vector without a lock: the test relies on the finishing functions running one at
        // a time.
        std::vector<int> finished;
        std::atomic<int> running{0}, most{0};
        {
            programs::workers w(jobs);
            for (int k = 0; k < 64; ++k)
                programs::addtask(w, {[&, k] {
                                          most = std::max(most.load(), ++running);
                                          // Uneven sleeps make later tasks end first: 7919 % 13 is
                                          // 2, so task 6 sleeps 1200 microseconds and task 7 only
                                          // 100, yet 6 must be finished before 7.
                                          std::this_thread::sleep_for(
                                              std::chrono::microseconds(((k * 7919) % 13) * 100));
                                          --running;
                                      },
                                      [&, k] { finished.push_back(k); }, 0});
            programs::finishtasks(w);
        }
        std::vector<int> order(64);
        for (int k = 0; k < 64; ++k)
            order[std::size_t(k)] = k;
        EXPECT_EQ(finished, order);
        if (jobs == 1) {
            EXPECT_EQ(most, 1);
        }
    }
}

// A task that takes the bytes held past the bound waits for room, or for every task before it
// to finish: what is held never passes the bound by more than one task.
TEST(workers, boundthebytesheld)
{
    const std::uint64_t sizes[] = {200 << 20, 200 << 20, 200 << 20, 600 << 20, 100 << 20, 50};
    std::atomic<std::uint64_t> held{0}, most{0};
    std::uint64_t largest = 0;
    // Declared after the counters, so it is destroyed before them; the tasks hold references to
    // `held`.
    programs::workers w(8);
    for (std::uint64_t bytes : sizes) {
        held += bytes; // taken when prepared, given back when finished
        most = std::max(most.load(), held.load());
        largest = std::max(largest, bytes);
        // The work is empty and the bytes are given back in the finishing function, so room
        // appears only as tasks finish. `bytes` is captured by value because the loop variable is
        // gone by then.
        programs::addtask(w, {[] {}, [&, bytes] { held -= bytes; }, bytes});
    }
    programs::finishtasks(w);
    EXPECT_EQ(held, 0u);
    EXPECT_LE(most, programs::heldbytes + largest);
}

TEST(progressbar, countandtimeleft)
{
    struct barcase {
        std::size_t done, total;
        double seconds;
        std::size_t columns;
        const char* line;
    };
    // The time left is the time spent times the items left over those done: 75 s for 1 of 100
    // gives 75 * 99 = 7425 s, or 2:03:45. With none or all done no time is shown. In 20 columns
    // the line is cut before the bar closes.
    const barcase cases[] = {
        {0, 10, 0, 80, "[>                   ] 0/10: a -> b"},
        {5, 10, 12.4, 80, "[==========>         ] 5/10, 0:12 left: a -> b"},
        {1, 100, 75, 80, "[>                   ] 1/100, 2:03:45 left: a -> b"},
        {10, 10, 30, 80, "[====================] 10/10: a -> b"},
        {5, 10, 12.4, 20, "[==========>        "},
    };
    for (const barcase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(programs::progressbar(c.done, c.total, c.seconds, "a -> b", c.columns), c.line);
    }
}
