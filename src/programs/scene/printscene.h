// tavrik-scene's summary of a scene: nodes, materials, polygons, counts and box of every model.
#pragma once

#include <cstdio>

#include "ds/scene/records.h"

namespace tavrik::programs
{

// A number as the summary prints it: the shortest form that reads back as the same float.
std::string shortfloat(float v);

// Prints model `m` of `s`; with `vertices`, one "v X Y Z" line per drawn vertex too.
void printmodel(std::FILE* out, const ds::scene& s, const ds::scenemodel& m, bool vertices);

} // namespace tavrik::programs
