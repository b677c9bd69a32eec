// The load step of every program that reads model files as tavrik does: the model file, its
// companion texture file when it has no texture block, and binding.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "formats/records.h"

using bytespan = std::span<const std::uint8_t>;

// Gives the companion texture file's bytes, or none when there is none; asked only when the
// model file yields no texture table.
using companionlookup = std::function<std::optional<std::vector<std::uint8_t>>()>;

// Reads the model file and, when it yields no texture table, the companion file, then binds.
// False when the run must end with status 1 (its message already printed).
bool loadmodel(bytespan model, const companionlookup& companion, tables& t);
// loadmodel on a file, with the companion file looked up beside it.
bool loadmodelfile(const char* filename, tables& t);
// loadmodel on bytes in memory, for the fuzz targets and the damaged-file tests.
bool loadmodelbytes(bytespan model, std::optional<bytespan> companion, tables& t);
// The lookup of a companion file given in memory (none: there is no companion file).
companionlookup givencompanion(std::optional<bytespan> companion);
