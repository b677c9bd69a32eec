// Reads one model of a model block as the DS does: header, nodes, materials and the bytes that
// the stream runner works from. Called by buildscene once per model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ds/scene/records.h"

namespace tavrik::ds
{

// The model whose header starts at absolute offset `start`. None, with `error` set to one line,
// when its header or one of its dictionaries does not lie in the file. A node or material
// record or a display list that does not is left at its defaults and noted in `damaged`.
std::optional<scenemodel> readmodel(std::span<const std::uint8_t> file, std::size_t start,
                                    const std::string& name, std::string& error);

} // namespace tavrik::ds
