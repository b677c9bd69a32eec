// The model programs' inputs opened once: the opens of a ROM image a member path names, counted
// by the kernel (inotify) while the built programs run on it.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "example.h"
#include "support/childprocess.h"
#include "support/filestest.h"

namespace
{

// How many times `program` opens `file` in a run on `args` in `dir`; -1 when they cannot be
// counted.
int opensof(const std::string& file, const char* program, const std::vector<std::string>& args,
            const std::string& dir, childrun& run)
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return -1;
    if (inotify_add_watch(fd, file.c_str(), IN_OPEN) < 0) {
        close(fd);
        return -1;
    }
    run = runchild(program, args, dir);
    int opens = 0;
    alignas(inotify_event) char events[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 100) > 0) {
        const ssize_t n = read(fd, events, sizeof events);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            opens += (e->mask & IN_OPEN) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    close(fd);
    return opens;
}

} // namespace

// A member path given to each model program is resolved once, and what it resolved to handed
// on: the ROM image is opened once, its tables read once.
TEST(runmodels, aninputisopenedonce)
{
    tempdir dir;
    wrom r;
    r.root = {wfolder("a", {wfile("house.tavrik", makeexample())})};
    const std::string rom = dir.put("game.nds", writerom(r));
    struct runcase {
        const char* program;
        std::vector<std::string> args;
    };
    const runcase cases[] = {
        {TAVRIK_GLTF, {"game.nds/a/house.tavrik", "house.glb"}},
        {TAVRIK_RENDER, {"--ds", "--size", "32", "game.nds/a/house.tavrik", "house.png"}},
        {TAVRIK_SCENE, {"game.nds/a/house.tavrik"}},
    };
    for (const runcase& c : cases) {
        SCOPED_TRACE(c.program);
        childrun run;
        const int opens = opensof(rom, c.program, c.args, dir.path, run);
        if (opens < 0) GTEST_SKIP() << "inotify cannot watch " << rom;
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(opens, 1);
    }
}
