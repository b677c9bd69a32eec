// Formatted output to a trace sink.
#include "core/trace.h"

#include <cstdarg>

namespace tavrik::core
{

// Thin wrappers over stdio that keep no state: text may sit in the caller's FILE buffer until
// traceflush, and write errors are not reported.
void trace(tracesink to, const char* format, ...)
{
    if (!to) return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(to, format, args);
    va_end(args);
}

void traceline(tracesink to, const char* text)
{
    if (!to) return;
    std::fputs(text, to);
    std::fputc('\n', to);
}

void traceflush(tracesink to)
{
    if (to) std::fflush(to);
}

} // namespace tavrik::core
