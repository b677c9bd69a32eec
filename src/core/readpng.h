// readpng: a PNG file or PNG bytes in memory to an 8-bit RGBA image, rows in the file's order;
// used by tavrik-import.
#pragma once

#include "core/decode.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tavrik::core
{

// No texture is larger than 1024 x 1024; a picture up to this side can still be resized to one.
constexpr int maxpngside = 16384;

// Any PNG (grey, palette, 16-bit, with or without alpha) as 8-bit sRGB RGBA, alpha not
// premultiplied. None, with `error` set to a few words, when the bytes are no PNG, are damaged,
// or give a side past maxpngside.
std::optional<image> readpngbytes(std::span<const std::uint8_t> bytes, std::string& error);

} // namespace tavrik::core
