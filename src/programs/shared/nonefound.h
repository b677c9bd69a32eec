// The line for an argument that holds nothing a program takes: what it looked in and what it
// found there. Said by every program that looks through folders, ROM images and archives.
#pragma once

#include <cstddef>
#include <string>

#include "core/diagnostic.h"

namespace tavrik::programs
{

// What looking through one argument met.
struct lookedin {
    std::size_t files = 0; // files on disk and members of the containers looked through
    bool members = false;  // the argument is an archive: what it holds are its members
    bool one = false;      // the argument is one file that holds no others
    std::size_t found = 0; // of what was sought
};

// "PATH: no SOUGHT among 12 files" ("members" for an archive; "it holds no files" or "it has no
// members" when empty), or for one file "PATH: holds no ONE". An error.
core::diagnostic nonefound(const std::string& path, const lookedin& l, const std::string& sought,
                           const std::string& one);

} // namespace tavrik::programs
