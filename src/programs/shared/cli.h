// The options of the DS programs through CLI11, with the exit statuses the programs document.
#pragma once

#include <optional>

#include <CLI/CLI.hpp>

namespace tavrik::programs
{

// Parses the command line into `app`'s options, with --version added, which prints "NAME
// VERSION" (the app's name, tavrik's version). Gives the status to end with when the run ends
// here: 0 after --help or --version, 1 after a wrong command line (its one line on standard
// error); none when the program goes on.
std::optional<int> parsecommandline(CLI::App& app, int argc, char** argv);

} // namespace tavrik::programs
