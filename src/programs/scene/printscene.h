// tavrik-scene's summary of a scene: nodes, materials, polygons, counts and box of every model.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ds/scene/records.h"

namespace tavrik::programs
{

// The words of the summary's lines, which --json uses too.
const char* facesname(const ds::scenematerial& mat); // "both faces", "back faces", ...
const char* wrapname(ds::texwrap w);                 // "clamp", "repeat", "mirrored repeat"
// The nodes whose blends move a skinned polygon's vertices, in the order they are met.
std::vector<int> skinnodes(const ds::scenemodel& m, const ds::scenepolygon& p);

// Whether the stream stores some draw as hidden, and whether the counts of the drawn and the
// hidden draws together differ from the header's (which counts both).
bool hides(const ds::scenemodel& m);
bool countsdiffer(const ds::scenemodel& m);

// Prints model `m` of `s`, with "  textures from PATH" after its first line when `texturesfrom`
// is not ""; with `vertices`, one "v X Y Z" line per drawn vertex too.
void printmodel(std::FILE* out, const ds::scene& s, const ds::scenemodel& m, bool vertices,
                const std::string& texturesfrom = "");

} // namespace tavrik::programs
