// Reading an animation file of any of the five kinds into records; called by the programs that
// play animations and by the scene.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ds/anim/records.h"

namespace tavrik::ds
{

// The file's animations, with the damaged ones left out and listed in `skipped`. None, with a
// one-line `error`, when the header, the block table or a block's dictionary is wrong.
std::optional<animfile> readanimfile(std::span<const std::uint8_t> bytes, std::string& error);

// The line a program prints for a skipped animation, without a newline:
// "animation 'NAME' at 0x44 skipped: WHY".
std::string warningline(const animwarning& w);

} // namespace tavrik::ds
