// The companion texture file beside a model file: its candidate names and the lookup, from a
// file's folder or from bytes in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/trace.h"

namespace tavrik::core
{

using bytespan = std::span<const std::uint8_t>;

// Gives the companion texture file's bytes, or none when there is none; asked only when the
// model file yields no texture table.
using companionlookup = std::function<std::optional<std::vector<std::uint8_t>>()>;
// The lookup of a companion file given in memory (none: there is no companion file).
companionlookup givencompanion(std::optional<bytespan> companion);

// Everything up to and including the last separator (the backslash, else the slash).
std::string getdir(const std::string& name);
// The characters after the last separator up to the last "." among them.
std::string getbasename(const std::string& name);
// Tries NAME.nsbtx, then NAME.btx, with a "trying to open" line for each in `dump`; the bytes of
// the first that can be read, or none.
std::optional<std::vector<std::uint8_t>> findcompanion(const std::string& modelname,
                                                       tracesink dump);

} // namespace tavrik::core
