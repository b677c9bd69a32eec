// The reader of each kind of animation, given the whole file, the animation's absolute offset and
// what the file may still decode; called by readanimfile, which names the result. Each gives the
// animation, or an error at the animation's offset that says why it was skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/bytestream.h"
#include "core/result.h"
#include "ds/anim/records.h"
#include "ds/anim/tracks.h"

namespace tavrik::ds
{

// The start of every reader: the animation's header of `headersize` bytes at `at`, which starts
// with the stamp of `kind`. A stream just after the stamp; an error when the header runs past the
// file or the stamp is another.
core::result<core::bytestream> openanim(std::span<const std::uint8_t> bytes, std::size_t at,
                                        std::size_t headersize, animkind kind);

core::result<jointanim> readjoint(std::span<const std::uint8_t> bytes, std::size_t at,
                                  samplebudget& budget);
core::result<patternanim> readpattern(std::span<const std::uint8_t> bytes, std::size_t at,
                                      samplebudget& budget);
core::result<srtanim> readsrt(std::span<const std::uint8_t> bytes, std::size_t at,
                              samplebudget& budget);
core::result<materialanim> readmaterialanim(std::span<const std::uint8_t> bytes, std::size_t at,
                                            samplebudget& budget);
core::result<visibilityanim> readvisibility(std::span<const std::uint8_t> bytes, std::size_t at,
                                            samplebudget& budget);

} // namespace tavrik::ds
