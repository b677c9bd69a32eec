// Members of ROM images and archives replaced, as deep as their member paths go, every
// container on the way rebuilt and stored as it was; used by tavrik-files --replace.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/compress.h"
#include "files/rebuild.h"
#include "files/resolve.h"

namespace tavrik::files
{

struct replacement {
    std::string member; // its member path, CONTAINER/MEMBER/...
    std::string file;   // the file on disk that takes its place
};

// How a file is stored, from the whole of it: compressed when its header holds and its stream
// decodes to exactly its stated size, either starting with a known magic (as a peek tells) or
// ending in the file's last four bytes (as the 2D graphics games compress are stored).
struct storage {
    stored form = stored::plain;
    packrules rules; // to write it again as it was: copies from 1 byte back only when it has
                     // one, padding when it was padded
    packing pack;    // when compressed
    buffer bytes;    // as stored
};

// A member replaced and the containers on its way: one tree for one file on disk.
struct memberchange {
    std::size_t order = 0;     // its place among the replacements given
    std::size_t index = 0;     // its entry in its container
    std::string path;          // its member path, as given
    storage was;               // as it was stored
    std::uint64_t oldsize = 0; // its bytes as stored
    buffer bytes;              // what replaces it, decompressed
};
struct replacenode {
    std::size_t index = 0; // its entry in the container around it
    resolved at;           // the container, as stored
    storage was;
    std::shared_ptr<const container> c;
    std::vector<replacenode> inner; // containers inside it with members replaced
    std::vector<memberchange> members;
};

struct replaceplan {
    replacenode root;                // the file on disk they all lie in
    std::vector<std::string> inputs; // every file it reads: the container, then the files given
};

// Resolves each member path, reads each file (decompressed when it is compressed), and makes
// the tree of what changes. Or why not, about the member path or file: a path names no member,
// the members lie in different files on disk, a member is replaced twice or inside another
// replaced, or (unless `force`) a file is of another kind than the member it replaces.
core::result<replaceplan> planreplace(const std::vector<replacement>& list, bool force);

// What was written for one member.
struct replaced {
    std::size_t order = 0;   // its place among the replacements given
    std::string path;        // as given
    kind what = kind::other; // of its new bytes
    std::uint64_t size = 0;  // its new bytes, decompressed
    stored form = stored::plain;
    std::uint64_t packed = 0; // bytes as stored now
    std::uint64_t was = 0;    // and before
    std::string moved;        // the file of a ROM image holding it (or it itself) when that
                              // went past the others, since it no longer fit its place; "": none
};

// Writes the rebuilt file on disk to `out`: a ROM image in one pass over the original, any
// other container whole at the end. One record per member, in the order given; or why not,
// when `out` may have taken part of it.
core::result<std::vector<replaced>> writereplaced(const replaceplan& plan, const sink& out);

} // namespace tavrik::files
