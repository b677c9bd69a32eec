// Building the scene of a model file's bytes; called by loadscene, the tests and the fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/result.h"
#include "ds/scene/materials.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// Every model of the model block at `block` (the offset of its tag), in the rest pose, with
// the textures of `table`. A model that cannot be read is left out and its error added to the
// scene's `failures`; an error when the block's model dictionary is not in the file.
core::result<scene> buildscene(std::span<const std::uint8_t> file, std::size_t block,
                               std::optional<core::texturetable> table);

} // namespace tavrik::ds
