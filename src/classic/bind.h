// Binding of textures and palettes to materials by name; called by the load step.
#pragma once

#include "classic/records.h"
#include "core/trace.h"

namespace tavrik::classic
{

// Hands every table texture and palette to the first material that names it, and sets texcount;
// a line in `dump` for each match.
void bindtextures(tables& t, core::tracesink dump);

} // namespace tavrik::classic
