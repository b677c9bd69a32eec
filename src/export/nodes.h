// A model's node hierarchy as glTF nodes with their rest-pose transforms; called by makegltf.
#pragma once

#include <vector>

#include "export/build.h"
#include "scene/records.h"

// Where one model's nodes went in the document.
struct nodemap {
    int root = -1;          // the model's own node: the identity, above its top nodes
    std::vector<int> node;  // each scene node's glTF node, which carries its whole transform
    std::vector<int> upper; // the extra node above it where its transform has shear; -1: none
};

// Adds the model's nodes to `b`. Each node's transform is inverse(world(parent)) ·
// world(node) as the stream built them, split into two nodes where it has shear.
nodemap mapnodes(gltfbuild& b, const scenemodel& m);

// The node transforms whose shear is below this fraction of their size are held by one node
// (the file's rotations, stored in 1/4096 steps, are not quite orthonormal).
constexpr double shearlimit = 1.0 / 256;
