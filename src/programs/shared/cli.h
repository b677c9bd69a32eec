// The command lines of every program but tavrik, through CLI11: help on standard output, a
// wrong command line in one line naming the problem, and the statuses the programs document.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace tavrik::programs
{

// run: go on; usage: no arguments at all, where a program answers with its usage (its own
// check, before readcommandline); help: --help or -h; version: --version; fail: a wrong command
// line.
enum class parseresult { run, usage, help, version, fail };

// A program's own check of its command line failed (an option's value, a rule between options):
// thrown from an option's callback, or after the parse; the text is the whole line after the
// program's name.
struct commandlineerror : CLI::ParseError {
    explicit commandlineerror(const std::string& text);
};

// Parses the command line into `app`'s options, with --version added. An option that `app` does not
// know fails as "unknown option '--x' (PROGRAM --help lists them)", an argument no positional takes
// as "unexpected argument 'x' (PROGRAM --help shows the usage)", and CLI11's own failures (a
// missing required argument, a value out of range) as "WHAT (--help lists the options)"; a
// commandlineerror keeps its text. On fail `error` holds that line without the program's name.
parseresult readcommandline(CLI::App& app, int argc, char** argv, std::string& error);

// readcommandline, then the status to end with when the run ends here: 0 after the help or
// "NAME VERSION" (on standard output), 1 after a wrong command line (its line on standard error);
// none when the program goes on.
std::optional<int> parsecommandline(CLI::App& app, int argc, char** argv);

// An option that takes one value each time it is given and may be given again (`--anim FILE
// --anim FILE2`), each value added to `into`; its help shows `NAME VALUE`.
CLI::Option* addrepeated(CLI::App& app, const std::string& name, std::vector<std::string>& into,
                         const std::string& value, const std::string& help);

// What --verbose does in every program that looks through ROM images and archives.
inline constexpr const char* verbosehelp =
    "a line for each damaged member of a damaged ROM image or archive, and for each part of its "
    "tables that cannot be read, instead of one line per container saying what it cost";

// What --version prints: "NAME VERSION".
std::string versionline(const std::string& program);

} // namespace tavrik::programs
