// The command line: options, the file name and the usage text, printed to `out`; called by main.
#pragma once

#include <optional>
#include <string>

#include "core/trace.h"

namespace tavrik::programs
{

void usage(core::tracesink out);
// Index of the first argument that is not an option, or argc when all are options.
int parseopts(int argc, char** argv, core::tracesink out);
void longopt(const char* word, core::tracesink out);
// The model file name, or none once the usage text has been printed.
std::optional<std::string> findfilename(int argc, char** argv, core::tracesink out);

} // namespace tavrik::programs
