// The three compressed forms (0x10 LZ, 0x11 LZ with longer copies, 0x30 run length): their
// header and one decoder for all, which can stop after the first bytes; used by peek.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/result.h"

namespace tavrik::files
{

enum class stored { plain, lz10, lz11, rle };

// "plain", "lz10", "lz11", "rle"
const char* storedname(stored form);

// No decompressed file is larger, whatever its header says.
constexpr std::uint64_t maxunpacked = std::uint64_t(1) << 30;
// Why an archive inside others is not opened when they and it would pass maxunpacked at once.
constexpr const char* pastunpacked =
    "archive not opened: with the archives around it, more than 1 GiB decompressed at once";

// What a compressed file's header says.
struct packing {
    stored form = stored::plain;
    std::uint64_t size = 0; // bytes once decompressed
    std::size_t start = 0;  // where the stream starts: 4, or 8 after a 32-bit size
};

// The header at the start of `file` (its first bytes, at least 8 when there are) of a file of
// `length` bytes. None when the first byte is no compressed form, the header is cut short, or
// the size is more than `length` bytes could produce in that form (or more than maxunpacked).
std::optional<packing> readpacking(std::span<const std::uint8_t> file, std::uint64_t length);

// Decodes the stream of `file` until `out`, at most p.size bytes, is full. An error, at the
// byte of `file` where it shows, when it cannot be: the stream ends first, a copy reaches
// before the start of the output, or (when `out` has the stated size) a copy or run goes past
// it. A shorter `out` is a peek, its last copy cut.
core::result<void> unpack(std::span<const std::uint8_t> file, const packing& p,
                          std::span<std::uint8_t> out);
// What a stream that decodes was made of, for writing another like it.
struct streamfacts {
    std::size_t end = 0;     // the byte of the file after its last item
    std::size_t nearest = 0; // the shortest distance its copies copy from; 0: no copy (or rle)
};

// What unpack would say of the whole stream, without its output: so that nothing is allocated
// for a stream that does not give its stated size. With `facts`, what it found of the stream.
core::result<void> checkstream(std::span<const std::uint8_t> file, const packing& p,
                               streamfacts* facts = nullptr);

} // namespace tavrik::files
