// Archives and ROM images written again from the original with some members changed, every
// other member byte for byte; used by the replacement of members.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "files/container.h"

namespace tavrik::files
{

// A member's new bytes, as they are to be stored.
struct change {
    std::uint32_t number = 0; // its allocation table entry
    buffer bytes;
};

// Where a rebuilt ROM image goes, in order; false when it could not take the bytes.
using sink = std::function<bool(std::span<const std::uint8_t>)>;

// Archive `c` with `changes` (each member at most once). Its members stay in the order their
// bytes had, each 4-aligned, the gaps filled with the byte its gaps held; its name section is
// kept as it was. Why not when `c` is damaged (its bytes cannot all be kept) or grows past
// 32-bit offsets.
core::result<buffer> rebuildarchive(const container& c, const std::vector<change>& changes);

// Where a changed file of a ROM image went.
struct placed {
    std::uint32_t number = 0;
    std::uint64_t start = 0;
    bool moved = false; // past the files, since it does not fit where it was
};

// ROM image `c` with `changes` (files of its file system, each at most once), to `out` in one
// pass over the image read in parts. Everything but the changed files stays where it was; a
// changed file stays in place when it fits its old room up to the next boundary of the files'
// alignment over padding, else it goes after the last bytes of the image that are not padding,
// at that alignment. The allocation table, the size in use and the header CRC are written
// again; the image is padded as it was (to its old length, or to the next power of two when it
// was one). Each change's place, in their order; or why not (its tables or a file damaged, a
// file over its header or tables), when `out` may have taken a part.
core::result<std::vector<placed>> rebuildrom(const container& c, const std::vector<change>& changes,
                                             const sink& out);

} // namespace tavrik::files
