// readpng: a PNG file or PNG bytes in memory to an 8-bit RGBA image, rows in the file's order;
// used by tavrik-import.
#pragma once

#include "core/decode.h"

#include "core/result.h"

#include <cstdint>
#include <span>

namespace tavrik::core
{

// No texture is larger than 1024 x 1024; a picture up to this side can still be resized to one.
constexpr int maxpngside = 4096;

// Any PNG (grey, palette, 16-bit, with or without alpha) as 8-bit RGBA, alpha not premultiplied,
// the colour values as the file stores them (16-bit ones scaled to 8 bits, no gamma applied);
// or why not, in a few words: the bytes are no PNG, are damaged, or give a side past
// maxpngside.
result<image> readpngbytes(std::span<const std::uint8_t> bytes);

} // namespace tavrik::core
