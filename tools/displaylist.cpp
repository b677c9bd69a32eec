// Packing of geometry commands into display lists.
#include "displaylist.h"

#include <cmath>

namespace
{

// Turns drawing calls into command words: each g function makes one command with its code and
// packed parameters, and packcommands joins them into bytes. Coordinates are rounded to fixed
// point and cut to 16 bits, so values out of range wrap instead of being clamped.
std::uint32_t fixed(float v, float scale)
{
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * scale))) & 0xFFFF;
}

// v in units of 1 / 512, held to the 10 bits of a normal component
std::uint32_t normal10(float v)
{
    long n = std::lround(v * 512);
    // 1.0 would be 512, which in 10 bits reads as -512, so it is held at 511.
    n = n < -512 ? -512 : n > 511 ? 511 : n;
    return static_cast<std::uint32_t>(n) & 0x3FF;
}

} // namespace

bytes packcommands(const std::vector<gcommand>& commands)
{
    bytes out;
    for (std::size_t first = 0; first < commands.size(); first += 4) {
        std::uint32_t packed = 0;
        // The first code goes in the lowest byte: 0x40, 0x20, 0x23, 0x41 pack to 0x41232040.
        // Places left over in the last group stay 0.
        for (std::size_t i = 0; i < 4 && first + i < commands.size(); ++i)
            packed |= std::uint32_t{commands[first + i].code} << (8 * i);
        put32(out, packed);
        for (std::size_t i = 0; i < 4 && first + i < commands.size(); ++i)
            for (std::uint32_t p : commands[first + i].params)
                put32(out, p);
    }
    return out;
}

gcommand gbegin(std::uint32_t primitive)
{
    return {0x40, {primitive}};
}

gcommand gend()
{
    return {0x41, {}};
}

gcommand gcolour(int r, int g, int b)
{
    return {0x20, {static_cast<std::uint32_t>((r & 31) | (g & 31) << 5 | (b & 31) << 10)}};
}

gcommand gtexcoord(float s, float t)
{
    return {0x22, {fixed(s, 16) | fixed(t, 16) << 16}};
}

gcommand gnormal(float x, float y, float z)
{
    return {0x21, {normal10(x) | normal10(y) << 10 | normal10(z) << 20}};
}

gcommand gvertex(float x, float y, float z)
{
    // One unit is 4096, so coordinates must lie from -8 to just under 8; z takes the low half of a
    // second word.
    return {0x23, {fixed(x, 4096) | fixed(y, 4096) << 16, fixed(z, 4096)}};
}

gcommand gvertexxy(float x, float y)
{
    return {0x25, {fixed(x, 4096) | fixed(y, 4096) << 16}};
}

gcommand gvertexxz(float x, float z)
{
    return {0x26, {fixed(x, 4096) | fixed(z, 4096) << 16}};
}

gcommand gvertexyz(float y, float z)
{
    return {0x27, {fixed(y, 4096) | fixed(z, 4096) << 16}};
}
