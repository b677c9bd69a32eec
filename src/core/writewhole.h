// writewhole: a file written whole or not at all, for the programs that write DS files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/result.h"

namespace tavrik::core
{

// Writes `bytes` to a new file beside `path` (created exclusively, never over another file),
// then renames it to `path`, replacing what was there. When either step fails, nothing is left
// behind and the error says why in a few words.
result<void> writewhole(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace tavrik::core
