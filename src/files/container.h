// ROM images and archives read from their tables into one list of entries, each a region of
// the container's bytes; used by the walk and the member paths.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/source.h"

namespace tavrik::files
{

// A ROM image's file or an archive's member.
struct entry {
    std::string path;         // in the container: a ROM file's path ("dir/dir/file"), a named
                              // member's name path, an unnamed member's number ("0", "1", ...)
    std::uint32_t number = 0; // its allocation table entry (an archive's member number)
    region bytes;             // as stored; empty when damaged
    std::string damage;       // "" when its bytes are there, else why not
};

struct container {
    bool rom = false;                 // a ROM image, else an archive
    bool named = false;               // an archive whose name table names members
    std::vector<entry> entries;       // name table order, depth first; then by number the
                                      // members of an archive left without a name
    std::vector<std::string> folders; // every folder's path, the root ("") first
    std::vector<std::string> damage;  // a line for each part of the tables not read
    region bytes;                     // what it was read from
    region names;                     // an archive's name section whole, its head included;
                                      // empty when it has none, and for a ROM image
    region data;                      // an archive's data section after its head, from which
                                      // its members' offsets count; empty for a ROM image
};

// The header's CRC-16: reflected polynomial 0xA001, initial value 0xFFFF, no final xor.
std::uint16_t crc16(std::span<const std::uint8_t> data);
// A ROM image: its header CRC holds and its name and allocation tables lie inside `r`. None
// when `r` is no ROM image; `error` then says why, or is "" when the header CRC does not hold.
std::optional<container> readrom(const region& r, std::string& error);
// An archive ("NARC"). None with why when `r` is none or its tables cannot be found.
std::optional<container> readarchive(const region& r, std::string& error);
// An archive when `r` starts with its magic, else a ROM image; none with why when neither.
std::optional<container> opencontainer(const region& r, std::string& error);

} // namespace tavrik::files
