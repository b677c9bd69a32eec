// The command line: options, the file name and the usage text; called by main.
#pragma once

#include <optional>
#include <string>

void usage();
// Index of the first argument that is not an option, or argc when all are options.
int parseopts(int argc, char** argv);
void longopt(const char* word);
// The model file name, or none once the usage text has been printed.
std::optional<std::string> findfilename(int argc, char** argv);
