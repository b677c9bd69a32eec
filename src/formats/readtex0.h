// The texture block reader; called by the container walk and the companion file lookup.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/bytestream.h"
#include "formats/records.h"

// Reads the block whose tag stands at `blockoffset`; the stream is just after the tag.
// Entry i of the table holds texture i and palette i. None when the dictionaries, texels
// or palettes do not lie in the file, or a palette starts past the block end.
std::optional<std::vector<matinfo>> readtex0(bytestream& s, std::uint32_t blockoffset, int& texnum,
                                             int& palnum);
