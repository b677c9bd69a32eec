// The headers of "BMD0" and "BTX0" files (magic, version, size and block table), tested in the
// classic order; both readings' block walks start here.
#pragma once

#include <cstdint>
#include <vector>

#include "core/bytestream.h"

namespace tavrik::core
{

constexpr std::uint32_t btx0block = 20; // the only block of a texture file stands here

// Why a file header was refused: the first of its tests that failed.
enum class headerfault {
    none,
    magic,    // not the expected four characters
    magic2,   // not the byte-order mark and version
    size,     // the size word is not the file's length
    noblocks, // a block count of zero
    table,    // a negative block count, or a block table past the end of the file
    notone,   // a texture file whose block table is not one "TEX0" block at btx0block
};

// The block offsets of a "BMD0" file, when its header passes every test.
headerfault readbmd0header(bytestream& s, std::vector<std::uint32_t>& offsets);
// The tests of a "BTX0" file; with none failed, its texture block's tag stands at btx0block and
// the stream is just after it.
headerfault readbtx0header(bytestream& s);

} // namespace tavrik::core
