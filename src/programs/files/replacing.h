// tavrik-files --replace: its MEMBER=FILE arguments, the copy written whole beside its name, and
// a line for each member replaced.
#pragma once

#include <string>
#include <vector>

namespace tavrik::programs
{

// The whole run; its exit status: 0 when the copy was written, else 1 after one line saying why.
int replacemembers(const std::vector<std::string>& pairs, const std::string& output, bool force);

} // namespace tavrik::programs
