// Member paths, CONTAINER/MEMBER/...: a file on disk, else the longest prefix that is a file
// opened as a ROM image or archive and the rest found inside, through every container it
// names; and the siblings of what a path names. Used by tavrik-files and the DS programs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "files/container.h"
#include "files/opencontainer.h"
#include "files/peek.h"

namespace tavrik::files
{

struct resolved {
    std::string path;                    // the path resolved, as given
    fileinfo file;                       // its bytes as stored, form, size once decompressed, kind
    std::string parent;                  // the member path of the container holding it, or
                                         // its folder on disk ("" for the current one)
    std::shared_ptr<const container> in; // the container holding it; null on disk
    std::size_t index = 0;               // its entry in `in`
};

// What `path` names, its kind settled (see settle). An error with one line saying why: which
// part of the path was not found, or which file on the way is no container or cannot be read.
// With `way`, also the containers it lies in, each as resolve would give its path, the file on
// disk first: the `in` of each after it, and at last the result's `in`, is what the one before
// holds.
core::result<resolved> resolve(const std::string& path, std::vector<resolved>* way = nullptr);

// The file on disk that `path` names or, for a member path, starts with; "" when none.
std::string fileondisk(const std::string& path);

// True when `path` names nothing on disk but starts with a file and '/': a member path.
bool memberpath(const std::string& path);

// The others beside `r`, each as resolve would give it: the other entries of the same folder of
// its archive or ROM image, or the other files of its folder on disk, in entry or name order.
// Damaged entries and unreadable files are left out.
std::vector<resolved> siblings(const resolved& r);

} // namespace tavrik::files
