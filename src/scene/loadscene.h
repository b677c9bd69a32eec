// Where the DS programs get their scene: the model file's blocks, its texture block or companion
// texture file, and the build. Prints nothing.
#pragma once

#include <optional>
#include <string>

#include "load/loadmodel.h"
#include "scene/records.h"

// The scene of a model file's bytes, with the companion file asked for when the file has no
// texture block. None, with `error` set to one line, when there is no model to build.
std::optional<scene> loadscene(bytespan model, const companionlookup& companion,
                               std::string& error);
// loadscene on a file, with the companion file looked up beside it.
std::optional<scene> loadscenefile(const std::string& path, std::string& error);
// loadscene on bytes in memory (none: there is no companion file).
std::optional<scene> loadscenebytes(bytespan model, std::optional<bytespan> companion,
                                    std::string& error);
