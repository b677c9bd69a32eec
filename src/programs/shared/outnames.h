// Output names made from input names: what a file name may hold, a name without its extension,
// the mirrored paths of members and the rule that no output is written twice in a run; used by
// tavrik-files and the batch runs of the DS programs.
#pragma once

#include <set>
#include <string>

#include "files/resolve.h"

namespace tavrik::programs
{

// A name fit for a file name: bytes other than letters, digits, '.', '-' and '_' made '_', and
// no part that is "", "." or "..".
std::string safename(const std::string& name);
// The name without its extension; a name that starts with its only dot keeps it.
std::string stemof(const std::string& name);

// The name an argument's outputs are named after: its last part, or for "." and "dir/" the
// folder's own name.
std::string topname(const std::string& arg);
// Whether `r` is an archive member known only by its number, whose outputs also take its first
// model's name.
bool isnumbered(const files::resolved& r);
// The output path of a member at `memberpath` of a container whose outputs go under `out`: its
// folders and archives as folders, its name without extension (whole when `numbered`), every
// part made safe.
std::string mirrored(const std::string& out, const std::string& memberpath, bool numbered);
// `out`, with '_' and the first model's name of the model file `bytes` when `numbered`.
std::string withfirstmodel(const std::string& out, const files::buffer& bytes, bool numbered);
// `base` + `extension` when no earlier output of the run took that path (as `taken` records),
// else the first of BASE-2, BASE-3, ... free; recorded in `taken`.
std::string claim(std::set<std::string>& taken, const std::string& base,
                  const std::string& extension);

} // namespace tavrik::programs
