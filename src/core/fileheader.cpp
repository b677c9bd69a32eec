// The file header tests: magic, version, size word, then the block table.
#include "core/fileheader.h"

#include <cstring>

namespace tavrik::core
{

namespace
{

constexpr std::uint32_t bmd0magic2 = 0x0002FEFF;
constexpr std::uint32_t btx0magic2 = 0x0001FEFF;

bool readtag(bytestream& s, const char* tag)
{
    std::vector<std::uint8_t> bytes;
    return readbytes(s, 4, bytes) && std::memcmp(bytes.data(), tag, 4) == 0;
}

// Bytes 14 and 15, signed; zero when the header is too short to hold them.
int readblockcount(bytestream& s)
{
    if (!fits(12, 4, s.bytes.size())) return 0;
    seekto(s, 12);
    return static_cast<std::int16_t>(read32(s) >> 16);
}

// The tests shared by both headers, in order; the first that fails decides.
headerfault checkheader(bytestream& s, const char* magic, std::uint32_t magic2)
{
    seekto(s, 0);
    if (!readtag(s, magic)) return headerfault::magic;
    if (!fits(4, 4, s.bytes.size()) || read32(s) != magic2) return headerfault::magic2;
    if (!fits(8, 4, s.bytes.size()) || read32(s) != s.bytes.size()) return headerfault::size;
    return headerfault::none;
}

} // namespace

headerfault readbmd0header(bytestream& s, std::vector<std::uint32_t>& offsets)
{
    if (headerfault fault = checkheader(s, "BMD0", bmd0magic2); fault != headerfault::none)
        return fault;
    int blocks = readblockcount(s);
    if (blocks == 0) return headerfault::noblocks;
    if (blocks < 0 || !fits(16, 4 * static_cast<std::size_t>(blocks), s.bytes.size()))
        return headerfault::table;
    offsets.resize(static_cast<std::size_t>(blocks));
    seekto(s, 16);
    for (std::uint32_t& offset : offsets)
        offset = read32(s);
    return headerfault::none;
}

headerfault readbtx0header(bytestream& s)
{
    if (headerfault fault = checkheader(s, "BTX0", btx0magic2); fault != headerfault::none)
        return fault;
    int blocks = readblockcount(s);
    bool offsetok = fits(16, 4, s.bytes.size()) && read32(s) == btx0block;
    if (blocks != 1 || !offsetok || !readtag(s, "TEX0")) return headerfault::notone;
    return headerfault::none;
}

} // namespace tavrik::core
