// The built tavrik on a render command it does not know: it reads one character of
// standard input before it gives up, and must neither block when standard input is closed
// or empty nor keep its dump from the user while it waits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "writer.h"

namespace fs = std::filesystem;

namespace
{

constexpr int boundms = 10000;
const std::string rejection = ": decodecode: unknown code 05.\n"; // after the code's offset

// A model file whose render command stream holds only the code 0x05.
fs::path writeunknowncode()
{
    wmodel m;
    m.name = "m";
    m.objs.resize(1);
    m.objs[0].name = "o";
    m.mats.resize(1);
    m.mats[0].name = "mat";
    m.polys.resize(1);
    m.polys[0].name = "p";
    m.code = {0x05};
    fs::path path =
        fs::temp_directory_path() / ("tavrik-stdin-" + std::to_string(getpid()) + ".tavrik");
    writefile(path.string(), writebmd0({writemdl0({m})}));
    return path;
}

enum class input { devnull, closed, pipe };

struct outcome {
    int status = -1;
    std::string output;
    bool shownbeforeanswer = false; // the rejection line arrived while tavrik waited
};

// Reads what `fd` has until `until` appears in `text`, the pipe closes or the bound passes.
void readuntil(int fd, std::string& text, const std::string& until,
               std::chrono::steady_clock::time_point deadline)
{
    char buffer[4096];
    while (until.empty() || text.find(until) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        text.append(buffer, std::size_t(n));
    }
}

outcome runtavrik(const fs::path& model, input in)
{
    int out[2], ask[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(ask), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in == input::devnull)
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (in == input::closed) posix_spawn_file_actions_addclose(&actions, 0);
    if (in == input::pipe) posix_spawn_file_actions_adddup2(&actions, ask[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, ask[1]);
    std::string name = model.string();
    char* argv[] = {const_cast<char*>(TAVRIK_BINARY), name.data(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, TAVRIK_BINARY, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(ask[0]);
    outcome o;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundms);
    if (in == input::pipe) {
        // the line must be out before tavrik waits for the answer that only comes after it
        readuntil(out[0], o.output, rejection, deadline);
        o.shownbeforeanswer = o.output.find(rejection) != std::string::npos;
        EXPECT_EQ(write(ask[1], "\n", 1), 1);
    }
    close(ask[1]);
    readuntil(out[0], o.output, "", deadline);
    close(out[0]);
    int wstatus = 0;
    for (;;) {
        pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            ADD_FAILURE() << "tavrik still waits after " << boundms << " ms";
            return o;
        }
        usleep(1000);
    }
    if (WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
    return o;
}

} // namespace

TEST(unknowncode, standardinput)
{
    fs::path model = writeunknowncode();
    struct stdincase {
        const char* name;
        input in;
    };
    const stdincase cases[] = {
        {"empty", input::devnull}, {"closed", input::closed}, {"a line typed", input::pipe}};
    for (const stdincase& c : cases) {
        SCOPED_TRACE(c.name);
        outcome o = runtavrik(model, c.in);
        EXPECT_EQ(o.status, 1);
        EXPECT_TRUE(o.output.ends_with(rejection + "ERROR readmdl0\n")) << o.output;
        if (c.in == input::pipe) {
            EXPECT_TRUE(o.shownbeforeanswer) << o.output;
        }
    }
    fs::remove(model);
}
