// The first bytes of a container's entries for the walk's parts: those that lie close together
// in a file are read at once, into the part's own buffer, rather than one by one.
#pragma once

#include <span>

#include "files/container.h"

namespace tavrik::files
{

struct entryheads {
    buffer bytes;                      // a run of the file, from `at`
    std::shared_ptr<const source> src; // its file; null: none read yet
    std::uint64_t at = 0;
};

// The first min(size, peekread) bytes of entry k of `c` (not damaged), read with those of the
// entries after it up to `last` that follow close behind it; none when they cannot be read.
std::optional<std::span<const std::uint8_t>> headof(entryheads& h, const container& c,
                                                    std::size_t k, std::size_t last);

} // namespace tavrik::files
