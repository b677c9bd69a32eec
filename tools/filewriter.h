// Writes archives ("NARC", named and unnamed), ROM images and the three compressed forms;
// used by the tests, benchmark and fuzz seeds of src/files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writer.h"

// A file or folder of a ROM image's file system or a named archive.
struct wentry {
    std::string name;
    bytes data;                   // a file's bytes
    std::vector<wentry> children; // a folder's entries, in table order
    bool folder = false;
};

wentry wfile(const std::string& name, bytes data);
wentry wfolder(const std::string& name, std::vector<wentry> children);

// An unnamed archive of these members, numbered in order.
bytes writenarc(const std::vector<bytes>& members);
// A named archive. Folders are numbered depth first (the root 0xF000), and each folder's files
// take consecutive numbers, folder by folder in that order; members lie in number order.
bytes writenarc(const std::vector<wentry>& root);

// A name table as it is stored, folder by folder, for tables that no tree of entries makes
// (folders that list the same file numbers, loops): each folder's first file number, its
// parent's id (the root's: the folder count) and its entries, each a file's name or a folder's
// name and id (0xF000 + its index).
struct wlistentry {
    std::string name;
    std::uint32_t folder = 0; // 0: a file
};
struct wlist {
    std::uint32_t first = 0;
    std::uint32_t parent = 0;
    std::vector<wlistentry> entries;
};
bytes writenames(const std::vector<wlist>& folders);
// An archive with the name section `names` as given and the bytes *members[k] for member k: a
// blob given for more than one member is stored once, and those members share it.
bytes writenarc(const std::vector<const bytes*>& members, const bytes& names);

struct wrom {
    std::string title = "TAVRIK"; // up to 12 characters
    std::vector<bytes> overlays;  // the first file numbers, below the root's first file
    std::vector<wentry> root;     // the file system, numbered as in a named archive
    // when not empty, the name table as given (writenames) instead of `root`'s, and the bytes
    // of the file numbers after the overlays in `files`, each blob stored once as in writenarc
    bytes names;
    std::vector<const bytes*> files;
    bool compact = false; // the parts right after the 0x200-byte header, 4-aligned, instead
                          // of after the 0x4000 bytes reserved for it, 0x200-aligned
};
// A ROM image: header with its CRC, programs, name table, allocation table, overlays, files.
bytes writerom(const wrom& rom);
// The header CRC: reflected polynomial 0xA001, initial 0xFFFF.
std::uint16_t romcrc(const bytes& data, std::size_t count);

// 0x10: greedy LZ with copies of 3 to 18 bytes up to 4096 back, overlapping ones included.
bytes lz10(const bytes& data);
// 0x11: copies of 3 to 65808 bytes in the 2-, 3- and 4-byte forms; `wide` writes the size in
// the 32-bit form even when it fits 24 bits.
bytes lz11(const bytes& data, bool wide = false);
// 0x11 in the 32-bit size form: `prefix`, then zeros up to `size` bytes, written as the longest
// copies without making the zeros; for files that decompress to far more than is practical to
// compress.
bytes lz11padded(const bytes& prefix, std::uint32_t size);
// 0x30: runs of 3 to 130 bytes, the rest as literals.
bytes rle(const bytes& data);
