// Where the dump, the diagnostics and the viewer's status lines go.
#pragma once

#include <cstdio>

// Standard output unless a program chooses otherwise; nullptr drops everything.
inline std::FILE* traceout = stdout;
// Whether the render command decoder waits for one character of standard input
// before it gives up on an unknown code (an interactive run pauses there).
inline bool askonunknown = true;

[[gnu::format(printf, 1, 2)]] void trace(const char* format, ...);
void traceline(const char* text); // text and a line end
void traceflush();
