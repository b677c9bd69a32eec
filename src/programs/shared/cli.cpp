// readcommandline and parsecommandline: CLI11 with the unknown options kept aside, so that the
// first of them gets the one line.
#include "programs/shared/cli.h"

#include <cstdio>

#include "programs/shared/report.h"
#include "programs/version.h"

namespace tavrik::programs
{

commandlineerror::commandlineerror(const std::string& text)
    : CLI::ParseError("commandlineerror", text, 1)
{
}

CLI::Option* addrepeated(CLI::App& app, const std::string& name, std::vector<std::string>& into,
                         const std::string& value, const std::string& help)
{
    return app.add_option(name, into, help)
        ->type_name(value)
        ->type_size(1) // one value per occurrence, and the help says so: "--anim FILE"
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

std::string versionline(const std::string& program)
{
    return program + " " + version;
}

parseresult readcommandline(CLI::App& app, int argc, char** argv, std::string& error)
{
    app.allow_extras(); // kept aside and named below, instead of CLI11's own line
    app.set_version_flag("--version", versionline(app.get_name()),
                         "print the program's name and version, and end");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return parseresult::help;
    } catch (const CLI::CallForVersion&) {
        return parseresult::version;
    } catch (const commandlineerror& e) {
        error = e.what();
        return parseresult::fail;
    } catch (const CLI::ParseError& e) {
        error = std::string(e.what()) + " (--help lists the options)";
        return parseresult::fail;
    }
    for (const std::string& word : app.remaining()) {
        if (word == "--") continue; // CLI11 keeps the end of the options among the extras
        const bool option = word.size() > 1 && word[0] == '-';
        error = (option ? "unknown option '" : "unexpected argument '") + word + "' (" +
                app.get_name() + (option ? " --help lists them)" : " --help shows the usage)");
        return parseresult::fail;
    }
    return parseresult::run;
}

std::optional<int> parsecommandline(CLI::App& app, int argc, char** argv)
{
    std::string error;
    switch (readcommandline(app, argc, argv, error)) {
    case parseresult::help:
        std::fputs(app.help().c_str(), stdout);
        return 0;
    case parseresult::version:
        std::printf("%s\n", versionline(app.get_name()).c_str());
        return 0;
    case parseresult::fail:
        reporter{app.get_name()}.say(error);
        return 1;
    case parseresult::usage:
    case parseresult::run:
        break;
    }
    return std::nullopt;
}

} // namespace tavrik::programs
