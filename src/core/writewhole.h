// writewhole: a file written whole or not at all, for the programs that write DS files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavrik::core
{

// Writes `bytes` to a new file beside `path` (created exclusively, never over another file),
// then renames it to `path`, replacing what was there. False, with `error` set to a few words
// and nothing left behind, when either step fails.
bool writewhole(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);

} // namespace tavrik::core
