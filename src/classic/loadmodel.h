// The load step of every program that reads model files as tavrik does: the model file, its
// companion texture file when it has no texture block, and binding.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "classic/blockwalk.h"
#include "classic/dumpto.h"
#include "classic/records.h"
#include "core/companion.h"

namespace tavrik::classic
{

using core::bytespan;
using core::companionlookup;

// Reads the model file and, when it yields no texture table, the companion file, then binds,
// with the dump in `d`. A fault ends the run with status 1, after its line.
std::optional<loadfault> loadmodel(bytespan model, const companionlookup& companion, tables& t,
                                   const dumpto& d);
// loadmodel on a file, with the companion file looked up beside it.
std::optional<loadfault> loadmodelfile(const char* filename, tables& t, const dumpto& d);
// loadmodel on bytes in memory, for the fuzz targets and the damaged-file tests.
std::optional<loadfault> loadmodelbytes(bytespan model, std::optional<bytespan> companion,
                                        tables& t, const dumpto& d);

} // namespace tavrik::classic
