// The load step on files already in memory, for the fuzz targets and the damaged-file
// tests: the same readers and binding as loadmodelfile, without opening files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "formats/records.h"

using bytespan = std::span<const std::uint8_t>;

// Reads the model file and, when it yields no texture table, the companion texture file
// (none: there is no companion file), then binds. False when the run must end with status 1.
bool loadmodelbytes(bytespan model, std::optional<bytespan> companion, tables& t);
