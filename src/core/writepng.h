// writepng: an RGBA image to a PNG file or to PNG bytes in memory, rows in the order of the
// texel data; used by tavrik-textures and the glTF export.
#pragma once

#include "core/decode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrik::core
{

// False, with `error` set to one line, when the file cannot be written.
bool writepng(const std::string& path, const image& img, std::string& error);
// The same PNG as writepng's file, into `out`.
bool writepngbytes(const image& img, std::vector<std::uint8_t>& out, std::string& error);

} // namespace tavrik::core
