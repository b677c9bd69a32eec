// The options of the DS programs through CLI11, with the exit statuses the programs document.
#pragma once

#include <cstdio>
#include <optional>

#include <CLI/CLI.hpp>

// Parses the command line into `app`'s options. Gives the status to end with when the run ends
// here: 0 after --help, 1 after a wrong command line (its one line on standard error); none
// when the program goes on.
inline std::optional<int> parsecommandline(CLI::App& app, int argc, char** argv)
{
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "%s: %s (--help lists the options)\n", app.get_name().c_str(),
                     e.what());
        return 1;
    }
    return std::nullopt;
}
