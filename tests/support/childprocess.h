// Programs the tests start as child processes: standard output and error into files, waits
// bounded in time. Used by the tests of the built tavrik, tavrik-render and tavrik-textures.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

// A child's standard input: /dev/null, closed, or a pipe kept open and silent, like a
// terminal nobody types at.
enum class childinput { devnull, closed, held };

// A started program; killed if it still runs when dropped, its output files removed.
struct child {
    pid_t pid = -1;
    int status = -1;     // -1: still running; then its exit status, 128 + the signal that
                         // ended it, or -2 when it was killed at the time bound
    bool exited = false; // it ended through exit, not through a signal or the time bound
    std::string outpath; // its standard output
    std::string errpath; // its standard error
    int heldinput = -1;  // the write end of a held standard input
    ~child();
};

// Runs `program` with `args` inside `dir`, with the environment variables `env`
// ("NAME=value") added; null when it cannot be started.
std::unique_ptr<child> startchild(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& dir, const std::vector<std::string>& env,
                                  childinput input);
// The exit status (128 + signal), or -1 when the child still ran after `seconds` (it is
// killed then).
int waitexit(child& c, double seconds);
// Without waiting: true once the child has ended, its status then set as waitexit sets it.
bool reaped(child& c);
// Waits until the child's standard output holds `text`; false when it ends or time runs out first.
bool waitforoutput(const child& c, const std::string& text, double seconds);

struct childrun {
    int status = -1; // the exit status; -1 when it crashed or had to be killed
    std::string out; // standard output
    std::string err; // standard error
};
// Runs a program to its end, killed after `seconds`.
childrun runchild(const std::string& program, const std::vector<std::string>& args,
                  const std::string& dir = ".", const std::vector<std::string>& env = {},
                  childinput input = childinput::devnull, double seconds = 60);
