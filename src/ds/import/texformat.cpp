// The texel formats' names and sizes.
#include "ds/import/texformat.h"

namespace tavrik::ds
{

// Names and sizes a texel format from tables indexed by the enum's number, with a filler at 0, so
// their entries must keep the enum's order and a new format needs one in each table.
const char* formatword(texformat f)
{
    static constexpr const char* words[] = {"",           "a3i5", "4-colour", "16-colour",
                                            "256-colour", "4x4",  "a5i3",     "direct"};
    return words[int(f)];
}

std::optional<texformat> parseformat(std::string_view word)
{
    for (texformat f : allformats)
        if (word == formatword(f)) return f;
    return std::nullopt;
}

int texelbits(texformat f)
{
    static constexpr int bits[] = {0, 8, 2, 4, 8, 2, 8, 16};
    return bits[int(f)];
}

std::size_t indexcolours(texformat f)
{
    static constexpr std::size_t colours[] = {0, 32, 4, 16, 256, 0, 8, 0};
    return colours[int(f)];
}

std::size_t texelbytes(texformat f, int width, int height)
{
    // Multiplying before dividing keeps the 2-bit formats exact: a 64 x 32 4-colour texture takes
    // 64 * 32 * 2 / 8 = 512 bytes.
    return std::size_t(width) * std::size_t(height) * std::size_t(texelbits(f)) / 8;
}

std::size_t indexbytes(texformat f, int width, int height)
{
    return f == texformat::block4x4 ? std::size_t(width) * std::size_t(height) / 8 : 0;
}

bool texelside(int side)
{
    return side >= 8 && side <= 1024 && (side & (side - 1)) == 0;
}

} // namespace tavrik::ds
