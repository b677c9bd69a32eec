// The DS's seven texel formats as the import names and sizes them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavrik::ds
{

// The values of the texture parameter's format field.
enum class texformat {
    a3i5 = 1,      // 32 colours, 3-bit alpha
    colour4 = 2,   // 4 colours
    colour16 = 3,  // 16 colours
    colour256 = 4, // 256 colours
    block4x4 = 5,  // 4 x 4 texel blocks of two or four colours each
    a5i3 = 6,      // 8 colours, 5-bit alpha
    direct = 7,    // 15-bit colour and a 1-bit alpha per texel
};
constexpr texformat allformats[] = {texformat::a3i5,      texformat::colour4,  texformat::colour16,
                                    texformat::colour256, texformat::block4x4, texformat::a5i3,
                                    texformat::direct};

// "a3i5", "4-colour", "16-colour", "256-colour", "4x4", "a5i3", "direct".
const char* formatword(texformat f);
std::optional<texformat> parseformat(std::string_view word);

int texelbits(texformat f); // bits per texel in the texel data (4x4: 2, its index data aside)
// The colours a texel's index reaches: 32, 4, 16, 256, 8; 0 for 4x4 and direct.
std::size_t indexcolours(texformat f);
// The bytes of a texture's texel data, and for 4x4 its index data (0 for the others).
std::size_t texelbytes(texformat f, int width, int height);
std::size_t indexbytes(texformat f, int width, int height);

// True for a side a texture can have: a power of two from 8 to 1024.
bool texelside(int side);

} // namespace tavrik::ds
