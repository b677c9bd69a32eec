// tavrik-scene's list of the animations it was given: kind, frames, the model each plays on
// and what it drives.
#pragma once

#include <cstdio>
#include <vector>

#include "anim/animfiles.h"
#include "scene/records.h"

void printanims(std::FILE* out, const scene& s, const std::vector<animfile>& files);
