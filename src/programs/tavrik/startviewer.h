// Opens tavrik's window, makes the textures, prints the key help and runs the main loop; called
// by main once the dump is done.
#pragma once

#include "classic/records.h"
#include "core/trace.h"

namespace tavrik::programs
{

// The dump's remaining lines and the status lines go to `out`. Returns the exit status once the
// main loop returns (the window was closed).
int startviewer(int argc, char** argv, classic::tables& t, core::tracesink out);

void printkeyhelp(core::tracesink out);

} // namespace tavrik::programs
