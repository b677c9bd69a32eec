// Animation files on disk: reading the ones a program is given; used by the DS programs' tests
// and benchmarks, and the names of a file's animations.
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

// The animations of a file, whatever their kind: their dictionary names.
std::vector<std::string> animnames(const animfile& f);

} // namespace tavrik::ds
