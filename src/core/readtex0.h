// The texture block reader, shared by both readings; its dump lines go to the sink it is given.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/bytestream.h"
#include "core/records.h"
#include "core/trace.h"

namespace tavrik::core
{

// Reads the block whose tag stands at `blockoffset`; the stream is just after the tag.
// Entry i of the table holds texture i and palette i. None when the dictionaries, texels
// or palettes do not lie in the file, or a palette starts past the block end.
std::optional<std::vector<matinfo>> readtex0(bytestream& s, std::uint32_t blockoffset, int& texnum,
                                             int& palnum, tracesink dump);

} // namespace tavrik::core
