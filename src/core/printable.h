// Text from a file shown on one line of a program's output; used by the DS programs' messages.
#pragma once

#include <string>
#include <string_view>

namespace tavrik::core
{

// Control bytes and DEL as \xNN, so that a damaged name cannot break a line or the terminal.
// Bytes above 0x7E stay (names in a non-ASCII code page keep theirs) unless `keephigh` is false.
std::string printable(std::string_view text, bool keephigh = true);

} // namespace tavrik::core
