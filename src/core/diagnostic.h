// One problem met in a file, as the readers hand it back and the programs' reporter prints it;
// and the one form of a count in a line ("1 model", "2 models").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::core
{

enum class severity {
    warning, // the run goes on with what could be read
    error,   // what was asked for could not be done
};

struct diagnostic {
    severity level = severity::error;
    std::string path;                  // the file or member path; "": the line is about none
    std::optional<std::size_t> offset; // the byte of `path` the text is about, when one is
    std::string text;                  // one line; names in it are as the file holds them
};

// True when one of `notes` is an error.
bool failed(const std::vector<diagnostic>& notes);

// `n` and the noun of its number: counted(1, "model", "models") is "1 model".
std::string counted(std::size_t n, std::string_view one, std::string_view many);

} // namespace tavrik::core
