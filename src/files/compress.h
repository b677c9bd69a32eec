// Writing the three compressed forms, each the shortest stream its form can hold for the data;
// used when a member stored compressed is replaced.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/result.h"
#include "files/compression.h"
#include "files/source.h"

namespace tavrik::files
{

// The most a 24-bit size states: all 0x10 and 0x30 can hold; 0x11 states more in 32 bits.
constexpr std::uint64_t maxsize24 = 0xFFFFFF;

struct packrules {
    std::size_t nearest = 1; // the shortest distance a copy may copy from: 2 for a decoder that
                             // writes two bytes at once and cannot copy the byte before
    bool pad = false;        // zeros after the stream up to a multiple of four bytes
};

// `data` in `form`: for lz10 and lz11 a parse that no other of that form beats in length (the
// longest copy from every position within 4096 bytes, then the cheapest way through them);
// for rle the cheapest runs and literals. Why not when the form cannot state its size (lz10 and
// rle past maxsize24, any past maxunpacked) or the form is plain.
core::result<buffer> compress(std::span<const std::uint8_t> data, stored form,
                              const packrules& rules);

// A copy of `len` bytes from `dist` back in 0x10's form (3 to 18 bytes), or with `longer` in
// the shortest of 0x11's that holds it (3 to 65808), appended to `out`.
void putcopy(buffer& out, bool longer, std::size_t len, std::size_t dist);

// The stream after the header: 0x10's (or with `longer` 0x11's) flags and items, its copies
// from `nearest` bytes back or more; 0x30's runs and literals.
buffer packlz(std::span<const std::uint8_t> data, bool longer, std::size_t nearest);
buffer packrle(std::span<const std::uint8_t> data);

} // namespace tavrik::files
