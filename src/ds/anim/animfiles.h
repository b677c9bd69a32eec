// Animation files on disk: reading the ones a program is given, and finding the ones beside a
// model file; used by the DS programs.
#pragma once

#include <string>
#include <vector>

#include "core/diagnostic.h"
#include "ds/anim/records.h"

namespace tavrik::ds
{

// Reads every file of `paths`, each animation file with its path. A file that cannot be read or
// is no animation file adds an error to `errors`, in the order of `paths`.
std::vector<animfile> readanimfiles(const std::vector<std::string>& paths,
                                    std::vector<core::diagnostic>& errors);
// A warning for each animation of `f` that its reader skipped, at its offset in f.path.
std::vector<core::diagnostic> skipnotes(const animfile& f);

// The files in the folder of `modelpath` that are animation files by their magic (whatever
// their names) and hold an animation named as one of `names`, in name order.
std::vector<std::string> findanimfiles(const std::string& modelpath,
                                       const std::vector<std::string>& names);

// The animations of a file, whatever their kind: their dictionary names.
std::vector<std::string> animnames(const animfile& f);

} // namespace tavrik::ds
