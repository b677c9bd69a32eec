// The name table of a ROM image's file system, also an archive's names: folders of files named
// by bytes, each file a number into the allocation table, held as names and parent links; used
// by rom.cpp and archive.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tavrik::files
{

// File numbers are 16-bit: a table that names more files names some of them again and again.
constexpr std::size_t maxnamed = 0x10000;
// What the paths of a table's folders and files come to together; real tables come to a few
// hundred KiB.
constexpr std::uint64_t maxpathbytes = std::uint64_t(16) << 20;

struct namedfolder {
    std::uint32_t parent = 0; // the folder that holds it; the root's is the root (0)
    std::string name;         // as bytes; "" for the root
};

struct namedfile {
    std::uint32_t folder = 0; // the folder that holds it
    std::string name;         // as bytes
    std::uint32_t number = 0; // its entry in the allocation table
};

struct nametable {
    std::vector<namedfile> files;     // depth first, each folder's list in table order
    std::vector<namedfolder> folders; // every folder reached, depth first; the root first
    std::uint32_t firstfile = 0;      // the root's first file number; below it, ROM overlays
    core::diagnostics damage;         // a warning for each part of the table not read
};

// Reads the table of `table` bytes whose files number below `filecount`. A folder reached twice
// (a loop), a name or list past the table and a file number past `filecount` are damage: that
// part is left out and the rest read. Past maxnamed files or maxpathbytes of paths the rest is
// left out, with a line that says so.
nametable readnames(std::span<const std::uint8_t> table, std::uint32_t filecount);

// The path of folder `index`: its folders' names and its own joined by '/'; "" for the root.
std::string folderpath(const std::vector<namedfolder>& folders, std::uint32_t index);
// The same with '/' and `name` after it (just `name` in the root), appended to `out`.
void appendpath(std::string& out, const std::vector<namedfolder>& folders, std::uint32_t index,
                const std::string& name);

// Whether `path` is the path of `name` in folder `index`, compared without making it.
bool ispath(const std::vector<namedfolder>& folders, std::uint32_t index, std::string_view name,
            std::string_view path);

} // namespace tavrik::files
