// The model block writer: models in, the bytes of an "MDL0" block out, laid out as the DS's own
// converter lays it out, each header's statistics and box those of the model's own scene.
// tavrik-import's glTF path calls it.
#pragma once

#include <span>

#include "core/result.h"
#include "ds/import/bytewriter.h"
#include "ds/import/modelrecords.h"

namespace tavrik::ds
{

// The block, or the first thing wrong: a count past the 255 a model holds (nodes, materials,
// polygons), a name that a dictionary cannot hold, an index out of range, a value past its
// field, more matrices at once than the stack holds, more vertices than the header counts.
// With `drawn`, each model's counts as its header records them.
core::result<bytes> writemdl0(std::span<const modelrecord> models,
                              std::vector<counts>* drawn = nullptr);

// The header's box: the corner and the size in steps of boxscale / 4096, the smallest power of
// two that holds them, the corner rounded down and the far corner up.
struct headerbox {
    std::array<std::int16_t, 6> values{}; // x, y, z, width, height, depth
    std::int32_t scale = fxone;           // fx32
};
headerbox boxof(const std::optional<extents>& box);

} // namespace tavrik::ds
