// writepng: an RGBA image to a PNG file, rows in the order of the texel data; used by
// tavrik-textures.
#pragma once

#include "texture/decode.h"

#include <string>

// False, with `error` set to one line, when the file cannot be written.
bool writepng(const std::string& path, const image& img, std::string& error);
