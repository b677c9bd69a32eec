// The glTF's animations as joint animations of a DS model: each animation that moves some of
// the model's nodes, sampled at 30 frames a second from 0 to its last key. Used by importgltf.
#pragma once

#include <vector>

#include <tiny_gltf.h>

#include "core/result.h"
#include "ds/import/gltfnodes.h"
#include "ds/import/writejoint.h"

namespace tavrik::ds
{

// Every frame f is the pose at f / 30 seconds (LINEAR keys between them interpolated, rotations
// along the shorter arc; STEP and CUBICSPLINE as glTF defines them), each DS node's record
// taken from it as the rest pose's is. A node whose glTF nodes no channel moves keeps its rest
// transform. Channels of the export's visibility nodes, morph weights and other paths are left
// out, with one warning for the weights.
core::result<std::vector<jointrecord>> readanims(const tinygltf::Model& g, const scenenodes& s,
                                                 std::vector<core::diagnostic>& notes);

} // namespace tavrik::ds
