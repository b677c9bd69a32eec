// The texture coordinates that materials make from normals or positions, fixed for the export:
// glTF holds coordinates, not the DS's ways of making them. Called by tavrik-gltf.
#pragma once

#include <string>
#include <vector>

#include "ds/export/gltf.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// Makes those coordinates of the models that `o` exports the rest pose's, the ones from normals
// as the default camera sees them. Gives one line for each textured material that some polygon
// draws with and that makes them, saying so.
std::vector<std::string> bakeuvs(scene& s, const gltfoptions& o);

} // namespace tavrik::ds
