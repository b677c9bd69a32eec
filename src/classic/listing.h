// What tavrik's run prints between the load step and the viewer: the object listing, and the
// check for a model to show.
#pragma once

#include "classic/records.h"
#include "core/trace.h"

namespace tavrik::classic
{

void listobjects(const tables& t, core::tracesink dump);
// A file without a model block has nothing to show: false, after saying so in `dump`.
bool hasmodel(const tables& t, core::tracesink dump);

} // namespace tavrik::classic
