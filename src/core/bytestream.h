// Little-endian reads from the bytes of a whole file, used by every block reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavrik::core
{

// A read position in a file's bytes. Reads past the end yield 0xFF bytes, as a
// stream at end of file does, and set `overrun` so that a reader can refuse
// what it built from them.
struct bytestream {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    bool overrun = false;
};

// true when [off, off + len) lies inside a buffer of `size` bytes
constexpr bool fits(std::size_t off, std::size_t len, std::size_t size)
{
    return off <= size && len <= size - off;
}

int readbyte(bytestream& s); // 0..255, or -1 past the end
std::uint32_t read32(bytestream& s);
std::uint32_t read16(bytestream& s);
void seekto(bytestream& s, std::size_t pos);
void skip(bytestream& s, std::size_t n);
std::string readname(bytestream& s); // 16 bytes, up to the first NUL
// Copies n bytes; false (and overrun) when they do not all lie in the file.
bool readbytes(bytestream& s, std::size_t n, std::vector<std::uint8_t>& out);

} // namespace tavrik::core
