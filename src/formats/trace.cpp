// Formatted output to the trace sink; used by every stage that prints.
#include "formats/trace.h"

#include <cstdarg>

void trace(const char* format, ...)
{
    if (!traceout) return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(traceout, format, args);
    va_end(args);
}

void traceline(const char* text)
{
    if (!traceout) return;
    std::fputs(text, traceout);
    std::fputc('\n', traceout);
}

void traceflush()
{
    if (traceout) std::fflush(traceout);
}
