// Reading a whole file into memory; used by the load step and the companion lookup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The file's bytes, or none when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> readfile(const std::string& name);
