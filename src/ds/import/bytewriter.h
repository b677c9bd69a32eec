// Little-endian words appended to or written into a growing block; the block writers use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrik::ds
{

using bytes = std::vector<std::uint8_t>;

inline void put8(bytes& out, std::size_t v)
{
    out.push_back(std::uint8_t(v));
}

inline void put16(bytes& out, std::size_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

inline void put32(bytes& out, std::size_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16 & 0xFFFF);
}

inline void set16(bytes& out, std::size_t at, std::size_t v)
{
    out[at] = std::uint8_t(v);
    out[at + 1] = std::uint8_t(v >> 8);
}

inline void set32(bytes& out, std::size_t at, std::size_t v)
{
    set16(out, at, v & 0xFFFF);
    set16(out, at + 2, v >> 16 & 0xFFFF);
}

// Zeros up to the next multiple of `unit`.
inline void padto(bytes& out, std::size_t unit)
{
    while (out.size() % unit)
        out.push_back(0);
}

} // namespace tavrik::ds
