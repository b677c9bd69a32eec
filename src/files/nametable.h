// The name table of a ROM image's file system, also an archive's names: folders of files named
// by bytes, each file a number into the allocation table; used by rom.cpp and archive.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"

namespace tavrik::files
{

struct namedfile {
    std::string path;         // its folders' names and its own joined by '/', as bytes
    std::uint32_t number = 0; // its entry in the allocation table
};

struct nametable {
    std::vector<namedfile> files;     // depth first, each folder's list in table order
    std::vector<std::string> folders; // the path of every folder reached; the root ("") first
    std::uint32_t firstfile = 0;      // the root's first file number; below it, ROM overlays
    core::diagnostics damage;         // a warning for each part of the table not read
};

// Reads the table of `table` bytes whose files number below `filecount`. A folder reached twice
// (a loop), a name or list past the table and a file number past `filecount` are damage: that
// part is left out and the rest read.
nametable readnames(std::span<const std::uint8_t> table, std::uint32_t filecount);

} // namespace tavrik::files
