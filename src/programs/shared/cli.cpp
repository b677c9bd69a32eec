// Parsing a command line with CLI11: help on standard output, a wrong command line in one line.
#include "programs/shared/cli.h"

#include <cstdio>

#include "programs/version.h"

namespace tavrik::programs
{

std::optional<int> parsecommandline(CLI::App& app, int argc, char** argv)
{
    app.set_version_flag("--version", app.get_name() + " " + version,
                         "print the program's name and version, and end");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "%s: %s (--help lists the options)\n", app.get_name().c_str(),
                     e.what());
        return 1;
    }
    return std::nullopt;
}

} // namespace tavrik::programs
