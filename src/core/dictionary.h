// The name dictionary of the model, texture and animation blocks, read with every offset checked;
// used by the DS view's model reader and the animation readers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/bytestream.h"
#include "core/records.h"

namespace tavrik::core
{

struct dictentry {
    std::string name;     // up to 16 bytes, to the first NUL
    std::size_t data = 0; // absolute offset of the entry's data
};

// The bytes the dictionary at absolute offset `at` takes, from its count at byte 1; none when
// that lies past the end of the file.
std::optional<std::size_t> dictionarysize(std::span<const std::uint8_t> bytes, std::size_t at,
                                          std::size_t entrysize);

// The dictionary at absolute offset `at`: its count at byte 1, the entries of `entrysize`
// bytes each from 16 + 4n, the 16-byte names right after them. None when any of it lies
// past the end of the file.
std::optional<std::vector<dictentry>> readdictionary(std::span<const std::uint8_t> bytes,
                                                     std::size_t at, std::size_t entrysize);

} // namespace tavrik::core
