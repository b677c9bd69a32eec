// The render command decoder; called by the model block reader once per model.
#pragma once

#include <cstddef>

#include "classic/dumpto.h"
#include "classic/records.h"
#include "core/bytestream.h"

namespace tavrik::classic
{

// Decodes the command stream in [start, end) into the model's polygons and objects.
// False on an unknown code, an index outside the model's arrays or a slot above 30,
// or parameters past the end of the file; an unknown code is asked about through `d` first.
bool decodecode(core::bytestream& s, std::size_t start, std::size_t end, modelinfo& m,
                const dumpto& d);

} // namespace tavrik::classic
