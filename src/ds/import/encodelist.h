// A polygon's display list in the DS's packed form: each vertex in the shortest command that
// gives its position exactly, the state commands only where their value changes. Called by
// writemdl0.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ds/import/bytewriter.h"
#include "ds/import/modelrecords.h"

namespace tavrik::ds
{

struct listcommand {
    std::uint8_t code = 0;
    std::vector<std::uint32_t> params;
};

// The commands of `p`: its groups, each begun and ended, every vertex after its texture
// coordinate, colour and normal. A vertex takes, from the position before it in the list, one
// word as XY, XZ or YZ (the third coordinate unchanged), as a difference (each within
// -512..511 steps) or as 10-bit coordinates (each a multiple of 64 steps), else the two words of
// 16-bit ones; a list's first vertex is written whole. A skinned polygon's vertex whose matrix
// is not the last one's restores its slot (`slots`, indexed by the model's matrices) and scales
// by `posscale` (fx32), and gives its normal again.
std::vector<listcommand> listcommands(const polygonrecord& p, std::span<const int> slots,
                                      std::int32_t posscale);

// Four codes to a word, each word followed by its commands' parameters; the last word padded
// with code 0, which does nothing.
bytes packcommands(std::span<const listcommand> commands);

} // namespace tavrik::ds
