// Runs the built tavrik on many files at once, each bounded in time; used by the sweep tests.
#pragma once

#include <string>
#include <vector>

struct programrun {
    std::string file; // the model file given as the only argument
    int status = -1;  // exit status; -1 when killed by a signal or the time bound
    bool timedout = false;
    std::string output; // standard output
    std::string errors; // standard error
};

// Runs `program file` for every run, in the folder of the file, with standard input closed
// and no X display, up to `parallel` at a time; a run still going after `seconds` is killed.
void runprogram(const std::string& program, std::vector<programrun>& runs, int parallel,
                double seconds);
