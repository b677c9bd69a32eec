// writepng: an RGBA image to a PNG file, written whole, or to PNG bytes in memory, rows in the
// order of the texel data; used by the programs that write pictures and the glTF export.
#pragma once

#include "core/decode.h"
#include "core/writewhole.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrik::core
{

// False, with `error` set to why, when the file cannot be written (see writewhole).
bool writepng(const outpath& where, const image& img, std::string& error,
              const inputfiles* inputs = nullptr);
bool writepng(const std::string& path, const image& img, std::string& error);
// The same PNG as writepng's file, into `out`.
bool writepngbytes(const image& img, std::vector<std::uint8_t>& out, std::string& error);

} // namespace tavrik::core
