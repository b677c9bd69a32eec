// tavrik-render's run over its model files: one picture, or one per file into a folder.
#pragma once

#include "programs/render/renderopts.h"

namespace tavrik::programs
{

// Draws every file of `opts`; the exit status: 0 when every picture was written, else 1.
// Failures and, in batch use, one progress line per file go to standard error.
int renderall(const renderopts& opts);

} // namespace tavrik::programs
