// Reads one model of a model block as the DS does: header, nodes, materials and the bytes that
// the stream runner works from. Called by buildscene once per model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/result.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// The model whose header starts at absolute offset `start`. An error at the header or the
// dictionary that does not lie in the file; a node or material record or a display list that
// does not is left at its defaults and noted in `damaged`.
core::result<scenemodel> readmodel(std::span<const std::uint8_t> file, std::size_t start,
                                   const std::string& name);

} // namespace tavrik::ds
