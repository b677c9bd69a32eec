// A model's drawn polygons as glTF meshes and its skin; called by makegltf after the nodes
// and materials.
#pragma once

#include <vector>

#include "ds/export/build.h"
#include "ds/export/materials.h"
#include "ds/export/nodes.h"
#include "ds/export/visibility.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// Where the polygons that visibility animations switch went: the nodes whose scale shows them
// (1) or hides them (0), and the nodes copied for their skins.
struct hidenodes {
    std::vector<std::vector<int>> nodes;     // per group of the plan
    std::vector<std::pair<int, int>> copies; // a node and its copy, which moves with it
};

// Adds the meshes of the polygons that `vis` exports: a rigid polygon on the node whose matrix
// draws it, a polygon in model space on the model's node, every other one in the model's
// skinned mesh, whose node is appended to `roots` (the scene's top nodes). The polygons of a
// group go on a node of their own below those, or for skinned ones into a skinned mesh of
// their own over copies of the joints below one node; `h` gets those nodes. Gives the number
// of meshes made.
int addmeshes(gltfbuild& b, const scenemodel& m, const nodemap& map, const materialset& mats,
              const visplan& vis, std::vector<int>& roots, hidenodes& h);

} // namespace tavrik::ds
