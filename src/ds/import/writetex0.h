// The texture block writer: textures and palettes in, the bytes of a "TEX0" block out, laid out
// as the DS's own converter lays it out; and the file header (core/fileheader.h reads it) around
// blocks, for a "BTX0" texture file or a "BMD0" model file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "ds/import/records.h"

namespace tavrik::ds
{

constexpr std::size_t texturememory = 512 * 1024; // four banks of 128 KiB
constexpr std::size_t palettememory = 96 * 1024;  // banks E, F and G

// The block, or the first limit passed: more than 255 textures or palettes, a name that
// badname refuses, texel data that does not match a texture's format and size, more texels or
// palettes than the DS's texture or palette memory holds, offsets past what the block's 16-bit
// fields reach. Textures lie in the order given; a palette equal to the start of one before it
// shares it.
core::result<std::vector<std::uint8_t>> writetex0(std::span<const texentry> textures,
                                                  std::span<const palentry> palettes);

// A file of blocks: the 4-byte tag ("BTX0", "BMD0"), its version (1 for texture files, 2 for
// model files), its size, and the blocks, each on 4 bytes.
std::vector<std::uint8_t> writeblockfile(std::string_view tag, std::uint16_t version,
                                         std::span<const std::vector<std::uint8_t>> blocks);

// A "BTX0" texture file of one texture block.
core::result<std::vector<std::uint8_t>> writebtx0(std::span<const texentry> textures,
                                                  std::span<const palentry> palettes);

} // namespace tavrik::ds
