// The reader of each kind of animation, given the whole file, the animation's absolute offset and
// what the file may still decode; called by readanimfile, which names the result. Each gives the
// animation, or none with `why`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/bytestream.h"
#include "ds/anim/records.h"
#include "ds/anim/tracks.h"

namespace tavrik::ds
{

// The start of every reader: the animation's header of `headersize` bytes at `at`, which starts
// with the stamp of `kind`. A stream just after the stamp; none, with `why`, when the header runs
// past the file or the stamp is another.
std::optional<core::bytestream> openanim(std::span<const std::uint8_t> bytes, std::size_t at,
                                         std::size_t headersize, animkind kind, std::string& why);

std::optional<jointanim> readjoint(std::span<const std::uint8_t> bytes, std::size_t at,
                                   samplebudget& budget, std::string& why);
std::optional<patternanim> readpattern(std::span<const std::uint8_t> bytes, std::size_t at,
                                       samplebudget& budget, std::string& why);
std::optional<srtanim> readsrt(std::span<const std::uint8_t> bytes, std::size_t at,
                               samplebudget& budget, std::string& why);
std::optional<materialanim> readmaterialanim(std::span<const std::uint8_t> bytes, std::size_t at,
                                             samplebudget& budget, std::string& why);
std::optional<visibilityanim> readvisibility(std::span<const std::uint8_t> bytes, std::size_t at,
                                             samplebudget& budget, std::string& why);

} // namespace tavrik::ds
