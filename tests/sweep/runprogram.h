// Runs the built programs on many files at once, each bounded in time; used by the sweep tests.
#pragma once

#include <string>
#include <vector>

struct programrun {
    std::string program;           // path of the program
    std::string dir;               // the folder it runs in
    std::vector<std::string> args; // its arguments
    std::vector<std::string> env;  // added to its environment, "NAME=value"
    int status = -1;               // exit status; -1 when killed by a signal or the time bound
    bool timedout = false;
    std::string output{}; // standard output
    std::string errors{}; // standard error
};

// Runs every run with standard input closed and no X display unless its `env` names one, up
// to `parallel` at a time;
// a run still going after `seconds` that has used that much processor time is killed, and so is
// one still going after ten times `seconds`.
void runprograms(std::vector<programrun>& runs, int parallel, double seconds);
