// The 4x4 encoder's shared palette: when the blocks' own colours need more pairs than the
// palette may hold, pairs that many blocks read, found by clustering the blocks' own pairs.
#pragma once

#include <span>
#include <vector>

#include "ds/import/palette4x4.h"

namespace tavrik::ds
{

// Codes for every block whose colours come from at most `budget` pairs of `p` (empty on
// entry), as near to the blocks' own best codes (`choices`) as the search finds.
std::vector<storedblock> shareblocks(std::span<const blocktarget> targets,
                                     std::span<const blockchoice> choices, std::size_t budget,
                                     quality q, palette4x4& p);

} // namespace tavrik::ds
