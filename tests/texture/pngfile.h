// Reading an RGBA PNG back for the texture tests (libpng's simplified interface).
#pragma once

#include "texture/decode.h"

#include <optional>
#include <string>

// The image as 8-bit RGBA, rows in file order; none when the file cannot be read as PNG.
std::optional<image> readpngfile(const std::string& path);
