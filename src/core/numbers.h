// The file's fixed-point numbers and 15-bit colours as floats, and the one form of a byte offset
// and of a number in the programs' lines; used by both readings' readers.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include <glm/glm.hpp>

#include "core/widen.h"

namespace tavrik::core
{

// Signed 32-bit and 16-bit values with 12 fraction bits.
inline float fx32(std::uint32_t v)
{
    return static_cast<float>(static_cast<std::int32_t>(v)) / 4096.0f;
}

inline float fx16(std::uint32_t v)
{
    return static_cast<float>(static_cast<std::int16_t>(v & 0xFFFF)) / 4096.0f;
}

// Red in bits 0-4, green 5-9, blue 10-14, each widened as the DS widens it, on 0..1.
inline glm::vec3 colour15(std::uint32_t c)
{
    return glm::vec3(unitof(c), unitof(c >> 5), unitof(c >> 10));
}

// A byte offset as the messages show it: lower-case hexadecimal after "0x".
inline std::string hex(std::size_t v)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%zx", v);
    return text;
}

// A number as the lines show it: the shortest form that reads back as the same float.
inline std::string shortfloat(float v)
{
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : "nan";
}

} // namespace tavrik::core
