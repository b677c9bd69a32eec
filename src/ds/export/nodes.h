// A model's node hierarchy as glTF nodes with their rest-pose transforms, and the same mapping
// at the frames of an animation; called by makegltf and the animation export.
#pragma once

#include <span>
#include <vector>

#include "ds/export/build.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// How a scene node's transform is held: by its one glTF node, or with an extra node above it
// that holds the translation and the parent's inverse scale (segment scale compensation), or
// any other shear.
enum class nodeform { single, compensation, shear };

// A model's nodes at one frame: the stream's world matrices and the pose it ran with, one each
// per scene node.
struct framepose {
    std::vector<glm::mat4> worlds;
    std::vector<nodetransform> pose;
};

// Where one model's nodes went in the document.
struct nodemap {
    int root = -1;          // the model's own node: the identity, above its top nodes
    std::vector<int> node;  // each scene node's glTF node, which carries its whole transform
    std::vector<int> upper; // the extra node above it where its form is split; -1: none
    std::vector<nodeform> form;
    std::vector<int> above; // the scene node whose glTF node is the parent; -1: the root
    std::vector<int> order; // the scene nodes, parents before children
};

// Adds the model's nodes to `b`. Each node's transform is inverse(world(parent)) ·
// world(node) as the stream built them, split into two nodes where it has shear at rest or
// in one of `frames`, so that every frame can be held too.
nodemap mapnodes(gltfbuild& b, const scenemodel& m, const std::vector<const framepose*>& frames);

// One scene node's transforms at a frame: `lower` for its glTF node, `upper` for the extra one.
struct nodetrs {
    trs upper, lower;
};

// The transforms of the map's nodes at `frame`, in the forms of the rest pose, each from the
// world its glTF parent has at that frame. A transform that does not fit in float keeps the
// rest pose's.
std::vector<nodetrs> posenodes(const gltfbuild& b, const scenemodel& m, const nodemap& map,
                               const framepose& frame);

// The node transforms whose shear is below this fraction of their size are held by one node
// (the file's rotations, stored in 1/4096 steps, are not quite orthonormal).
constexpr double shearlimit = 1.0 / 256;

} // namespace tavrik::ds
