// Reading an animation file of any of the five kinds into records; called by the programs that
// play animations and by the scene.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/result.h"
#include "ds/anim/records.h"

namespace tavrik::ds
{

// The file's animations, with the damaged ones left out and listed in `skipped`. An error, at
// the field that is wrong, when the header, the block table or a block's dictionary is.
core::result<animfile> readanimfile(std::span<const std::uint8_t> bytes);

// The line a program prints for a skipped animation, without a newline:
// "animation 'NAME' at 0x44 skipped: WHY".
std::string warningline(const animwarning& w);

} // namespace tavrik::ds
