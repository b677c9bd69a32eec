// failed and counted.
#include "core/diagnostic.h"

#include <algorithm>

namespace tavrik::core
{

bool failed(const std::vector<diagnostic>& notes)
{
    // Warnings alone leave the result false, and so does an empty list.
    return std::any_of(notes.begin(), notes.end(),
                       [](const diagnostic& d) { return d.level == severity::error; });
}

std::string counted(std::size_t n, std::string_view one, std::string_view many)
{
    // Only exactly 1 takes `one`, so zero gets the plural, as in "0 models".
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

} // namespace tavrik::core
