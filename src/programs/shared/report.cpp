// The reporter's lines, made printable whole: a file's names, tags and damage reach a line only
// through its text or path.
#include "programs/shared/report.h"

#include <cstdio>

#include "core/printable.h"

namespace tavrik::programs
{

using core::diagnostic;
using core::severity;

std::string reporter::line(const diagnostic& d) const
{
    std::string text = program + ": ";
    if (!d.path.empty()) text += d.path + ": ";
    if (labelwarnings && d.level == severity::warning) text += "warning: ";
    return core::printable(text + d.text);
}

std::string reporter::line(std::string_view text) const
{
    return core::printable(program + ": " + std::string(text));
}

void reporter::report(const diagnostic& d) const
{
    std::fprintf(stderr, "%s\n", line(d).c_str());
}

void reporter::report(const std::vector<diagnostic>& notes) const
{
    for (const diagnostic& d : notes)
        report(d);
}

void reporter::say(std::string_view text) const
{
    std::fprintf(stderr, "%s\n", line(text).c_str());
}

} // namespace tavrik::programs
