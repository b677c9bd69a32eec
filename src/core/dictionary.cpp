// Dictionary reading with the whole dictionary checked against the file before it is read.
#include "core/dictionary.h"

namespace tavrik::core
{

std::optional<std::size_t> dictionarysize(std::span<const std::uint8_t> bytes, std::size_t at,
                                          std::size_t entrysize)
{
    // Two bytes must fit because the count is the second one.
    if (!fits(at, 2, bytes.size())) return std::nullopt;
    const std::size_t count = bytes[at + 1];
    // Two entries of 4 bytes take 16 + (4 + 4 + 16) * 2 = 64 bytes.
    return 16 + (4 + entrysize + namelen) * count;
}

std::optional<std::vector<dictentry>> readdictionary(std::span<const std::uint8_t> bytes,
                                                     std::size_t at, std::size_t entrysize)
{
    const std::optional<std::size_t> size = dictionarysize(bytes, at, entrysize);
    // This one test covers the entries and names, so the loop below needs no bounds checks of its
    // own.
    if (!size || !fits(at, *size, bytes.size())) return std::nullopt;
    const std::size_t count = bytes[at + 1];
    // Relative to `at`: with two 4-byte entries, data starts at 24 and names at 32.
    const std::size_t entries = 16 + 4 * count;
    const std::size_t names = entries + entrysize * count;
    std::vector<dictentry> out(count);
    bytestream s{bytes};
    seekto(s, at + names);
    for (std::size_t i = 0; i < count; ++i) {
        out[i].name = readname(s);
        // Made absolute, so callers can seek to it without knowing `at`.
        out[i].data = at + entries + entrysize * i;
    }
    return out;
}

} // namespace tavrik::core
