// The model block reader; called by the block walk for every "MDL0" block.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "classic/dumpto.h"
#include "classic/records.h"
#include "core/bytestream.h"

namespace tavrik::classic
{

// Reads the block whose tag stands at `blockoffset`; the stream is just after the tag.
// None when a count, offset or index does not fit the file or the model's arrays.
std::optional<std::vector<modelinfo>> readmdl0(core::bytestream& s, std::uint32_t blockoffset,
                                               const dumpto& d);

} // namespace tavrik::classic
