// tavrik-scene's list of the animations it was given: kind, frames, the model each plays on
// and what it drives.
#pragma once

#include <cstdio>
#include <vector>

#include "ds/anim/animfiles.h"
#include "ds/scene/records.h"

namespace tavrik::programs
{

// `byfit`: animations of other names may fit the models, as bindanims matches them.
void printanims(std::FILE* out, const ds::scene& s, const std::vector<ds::animfile>& files,
                bool byfit);

} // namespace tavrik::programs
