// ROM images and archives read from their tables into one list of entries, each a region of
// the container's bytes; their readers are called through the gate (opencontainer.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "files/nametable.h"
#include "files/source.h"

namespace tavrik::files
{

// A ROM image's file or an archive's member.
struct entry {
    std::uint32_t folder = 0; // the folder that holds it, in its container's `folders`
    std::string name;         // its own name there: a ROM file's or named member's, an
                              // unnamed member's number ("0", "1", ...)
    std::uint32_t number = 0; // its allocation table entry (an archive's member number)
    region bytes;             // as stored; empty when damaged
    std::optional<core::diagnostic> damage; // none when its bytes are there, else why not, at
                                            // its allocation table entry
};

struct container {
    bool rom = false;                 // a ROM image, else an archive
    bool named = false;               // an archive whose name table names members
    std::vector<entry> entries;       // name table order, depth first; then by number the
                                      // members of an archive left without a name
    std::vector<namedfolder> folders; // every folder, the root first
    core::diagnostics damage;         // a warning for each part of the tables not read
    region bytes;                     // what it was read from
    region names;                     // an archive's name section whole, its head included;
                                      // empty when it has none, and for a ROM image
    region data;                      // an archive's data section after its head, from which
                                      // its members' offsets count; empty for a ROM image
    std::uint64_t held = 0;           // its own bytes in memory (decompressed, or read whole):
                                      // 0 when they are read from the file in parts
    std::uint64_t unpacked = 0;       // of those, the bytes decompressed: 0 when stored plain
};

// The path of `e` in `c`: its folders' names and its own joined by '/' ("dir/dir/file", or
// an unnamed member's number).
inline std::string pathof(const container& c, const entry& e)
{
    std::string path;
    appendpath(path, c.folders, e.folder, e.name);
    return path;
}

// The header's CRC-16: reflected polynomial 0xA001, initial value 0xFFFF, no final xor.
std::uint16_t crc16(std::span<const std::uint8_t> data);
// Whether `r` starts with a ROM image's header: its CRC holds. An error when it cannot be read.
core::result<bool> isrom(const region& r);
// A ROM image (see isrom): its name and allocation tables must lie inside `r`.
core::result<container> readrom(const region& r);
// An archive ("NARC"); an error when `r` is none or its tables cannot be found.
core::result<container> readarchive(const region& r);

} // namespace tavrik::files
