// Output names made from input names: what a file name may hold, and a name without its
// extension; used by tavrik-files and the batch runs of the DS programs.
#pragma once

#include <string>

namespace tavrik::programs
{

// A name fit for a file name: bytes other than letters, digits, '.', '-' and '_' made '_', and
// no part that is "", "." or "..".
std::string safename(const std::string& name);
// The name without its extension; a name that starts with its only dot keeps it.
std::string stemof(const std::string& name);

} // namespace tavrik::programs
