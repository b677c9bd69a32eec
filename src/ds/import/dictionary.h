// The dictionary of the DS's resource blocks as the DS's own tools write it: a header, a radix
// tree over the names that the game searches by name, the entries and the 16-byte names. The
// texture block writer uses it; so can any block writer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::ds
{

// Why a name cannot go into a dictionary: empty, longer than 16 bytes, its 16th byte at 0x80
// or above (the tree's root tests that bit), or met twice; none when all can.
std::optional<std::string> badname(std::span<const std::string> names);

// `name` as a dictionary can hold it: cut to at most 16 bytes, before a UTF-8 character that
// would be split, and before a last byte of 0x80 or above in the 16th place.
std::string fitname(std::string_view name);

// The tree's nodes, four bytes each (the bit tested, the left and right node, the entry), for
// the names inserted in the order `order` gives; names must pass badname.
std::vector<std::uint8_t> nametree(std::span<const std::string> names,
                                   std::span<const std::size_t> order);

// The whole dictionary: `entries` holds names.size() entries of `unitsize` bytes; the names go in
// the tree in their order. Its size is a multiple of 4.
std::vector<std::uint8_t> writedictionary(std::span<const std::string> names, std::size_t unitsize,
                                          std::span<const std::uint8_t> entries);

} // namespace tavrik::ds
