// Where the DS programs get their scene: the model file's blocks, its texture block or companion
// texture file, and the build. Prints nothing.
#pragma once

#include <optional>
#include <string>

#include "core/companion.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// The scene of a model file's bytes, with the companion file asked for when the file has no
// texture block. None, with `error` set to one line, when there is no model to build.
std::optional<scene> loadscene(core::bytespan model, const core::companionlookup& companion,
                               std::string& error);
// loadscene on a file, with the companion file looked up beside it.
std::optional<scene> loadscenefile(const std::string& path, std::string& error);
// loadscene on bytes in memory (none: there is no companion file).
std::optional<scene> loadscenebytes(core::bytespan model, std::optional<core::bytespan> companion,
                                    std::string& error);

} // namespace tavrik::ds
