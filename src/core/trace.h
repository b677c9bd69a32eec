// The sink that a reading's dump and a viewer's status lines are written to; the program chooses
// it, a library only writes to the one it is given.
#pragma once

#include <cstdio>

namespace tavrik::core
{

using tracesink = std::FILE*; // nullptr: the lines are dropped

[[gnu::format(printf, 2, 3)]] void trace(tracesink to, const char* format, ...);
void traceline(tracesink to, const char* text); // text and a line end
void traceflush(tracesink to);

} // namespace tavrik::core
