// One walk over a container, depth first through the archives inside it, giving each member's
// kind, size and stored form from its first bytes; used by tavrik-files and the search for a
// model's textures and animations.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "files/container.h"
#include "files/peek.h"

namespace tavrik::files
{

// Containers opened one inside another, the outermost one counted: no deeper archive is opened.
constexpr int maxdepth = 16;

struct item {
    std::string path;      // member path from the container walked: entry paths joined by '/'
    int depth = 1;         // containers around it, the one walked included
    bool numbered = false; // known by its number in an archive (its path's last part)
    fileinfo file;
    std::shared_ptr<const container> in; // the container it is an entry of
    std::size_t index = 0;               // that entry
    std::string parent; // member path of that container from the one walked; "" for that one
};

// Visits every entry of `c`, in entry order, and right after an archive its own entries. What
// cannot be read (an entry's bytes, an archive's stream or tables, nesting past maxdepth, or
// compressed archives inside one another that would hold more than maxunpacked bytes at once)
// is a problem, its path the member path of the damaged part ("" for the container walked); the
// rest is walked. A container whose tables or entries are damaged is one problem: its first
// table problem with how many entries that cost ("archive states 812032 bytes but has 300000:
// 118 of 204 members lost"), or with sound tables "K of N members lost; the first, 12: WHY" (a
// single damaged entry its own problem). With `everyentry`, each table problem and each damaged
// entry is one of its own instead. Parts of the walk ahead (runs of entries, archives
// read whole or decompressed) are walked on up to `threads` worker threads (-1: one per core the
// process may run on; the calling thread mostly waits for them), which changes nothing but the
// time taken: the same items and problems, in the same order, visited on the calling thread.
void walk(std::shared_ptr<const container> c, const std::function<void(const item&)>& visit,
          core::diagnostics& problems, int threads = -1, bool everyentry = false);
// The same walk, each item formatted by `format` into the text of its part, on the thread that
// walks the part (so `format` is called from several threads at once), and the texts given to
// `write` in walk order on the calling thread: for a listing whose lines are made in parallel.
void walk(std::shared_ptr<const container> c,
          const std::function<void(const item&, std::string&)>& format,
          const std::function<void(std::string_view)>& write, core::diagnostics& problems,
          int threads = -1, bool everyentry = false);

} // namespace tavrik::files
