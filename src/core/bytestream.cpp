// The read primitives over a file's bytes; called by the block walk and the block readers.
#include "core/bytestream.h"

#include "core/records.h"

namespace tavrik::core
{

// At the end the position stays put and `overrun` is set; nothing here clears it, so a caller can
// make many reads and test the flag once.
int readbyte(bytestream& s)
{
    if (s.pos >= s.bytes.size()) {
        s.overrun = true;
        return -1;
    }
    return s.bytes[s.pos++];
}

// Turns the -1 of a failed read into 0xFF: read32 with only the bytes 34 12 left gives 0xFFFF1234.
static std::uint32_t readlow(bytestream& s)
{
    int b = readbyte(s);
    return b < 0 ? 0xFFu : static_cast<std::uint32_t>(b);
}

std::uint32_t read32(bytestream& s)
{
    // Separate declarators run left to right; four calls within one expression could run in any
    // order and mix up the bytes.
    std::uint32_t b0 = readlow(s), b1 = readlow(s), b2 = readlow(s), b3 = readlow(s);
    return b0 | b1 << 8 | b2 << 16 | b3 << 24;
}

std::uint32_t read16(bytestream& s)
{
    std::uint32_t b0 = readlow(s), b1 = readlow(s);
    return b0 | b1 << 8;
}

void seekto(bytestream& s, std::size_t pos)
{
    s.pos = pos;
}

void skip(bytestream& s, std::size_t n)
{
    s.pos += n;
}

std::string readname(bytestream& s)
{
    std::string name;
    bool ended = false;
    // Goes on reading after the NUL, so the stream always ends up past the whole fixed-size field.
    for (std::size_t i = 0; i < namelen; ++i) {
        int b = readbyte(s);
        if (b <= 0) ended = true;
        if (!ended) name.push_back(static_cast<char>(b));
    }
    return name;
}

bool readbytes(bytestream& s, std::size_t n, std::vector<std::uint8_t>& out)
{
    // Tested before anything is copied, so a refused read leaves both `out` and the position
    // unchanged.
    if (!fits(s.pos, n, s.bytes.size())) {
        s.overrun = true;
        return false;
    }
    out.assign(s.bytes.begin() + static_cast<std::ptrdiff_t>(s.pos),
               s.bytes.begin() + static_cast<std::ptrdiff_t>(s.pos + n));
    s.pos += n;
    return true;
}

} // namespace tavrik::core
