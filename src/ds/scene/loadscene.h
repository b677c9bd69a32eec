// Where the DS programs get their scene: the model file's blocks, its texture block or companion
// texture file, and the build. Prints nothing.
#pragma once

#include <optional>
#include <string>

#include "core/companion.h"
#include "core/result.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// The scene of a model file's bytes, with the companion file asked for when the file has no
// texture block. An error with one line when there is no model to build.
core::result<scene> loadscene(core::bytespan model, const core::companionlookup& companion);
// loadscene on a file, with the companion file looked up beside it.
core::result<scene> loadscenefile(const std::string& path);
// loadscene on bytes in memory (none: there is no companion file).
core::result<scene> loadscenebytes(core::bytespan model, std::optional<core::bytespan> companion);

} // namespace tavrik::ds
