// Reading a whole file into memory; used by every program's load step and the companion lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"

namespace tavrik::core
{

// No model or texture file comes near this; a "file" that goes on past it (a FIFO that keeps
// writing, /dev/zero) is refused rather than read until memory runs out.
constexpr std::size_t maxfilesize = std::size_t{128} << 20;

// The file's bytes, or an error saying in a few words why not: it cannot be opened or read, or
// is larger than maxfilesize.
result<std::vector<std::uint8_t>> readfile(const std::string& name);

} // namespace tavrik::core
