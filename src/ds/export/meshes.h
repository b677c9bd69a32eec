// A model's drawn polygons as glTF meshes and its skin; called by makegltf after the nodes
// and materials.
#pragma once

#include <vector>

#include "ds/export/build.h"
#include "ds/export/materials.h"
#include "ds/export/nodes.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// Adds the meshes of `m`: a rigid polygon on the node whose matrix draws it, a polygon in
// model space on the model's node, every other one in the model's skinned mesh, whose node
// is appended to `roots` (the scene's top nodes). Gives the number of meshes made.
int addmeshes(gltfbuild& b, const scenemodel& m, const nodemap& map, const materialset& mats,
              std::vector<int>& roots);

} // namespace tavrik::ds
