// A model's animations as glTF animations: the stream's worlds at every frame of the joint
// animations, taken through the node mapping of the rest pose, the scale of the nodes that hold
// what visibility animations switch, and the material animations' pointer channels. Called by
// makegltf around the node mapping.
#pragma once

#include <vector>

#include "ds/export/build.h"
#include "ds/export/materialanims.h"
#include "ds/export/materials.h"
#include "ds/export/meshes.h"
#include "ds/export/nodes.h"
#include "ds/export/visibility.h"
#include "ds/scene/animate.h"

namespace tavrik::ds
{

// One joint animation played on a model.
struct playedanim {
    const jointanim* anim = nullptr;
    std::vector<framepose> poses;   // the distinct ones, in frame order
    std::vector<std::size_t> frame; // per frame from 0: its pose in `poses`
};

// Every joint animation of `a` played on a copy of `m`, frame by frame (an animation of no
// frames shows frame 0 once).
std::vector<playedanim> playanims(const scene& s, const scenemodel& m, const modelanims& a);

// Every pose of `played`, for the node mapping.
std::vector<const framepose*> posesof(const std::vector<playedanim>& played);

// One glTF animation per played joint animation, named by its dictionary name: a LINEAR channel
// at the frame times (frame / 30 s) for each glTF node and path whose value leaves its rest
// value at some frame (and the same on each copy of the node in `h`). The visibility
// animations of the plan join the first joint animation of their name, or make one of their
// own: a STEP channel on the scale of each node of `h` of a group that they show or hide
// otherwise than at rest, 1 while shown and 0 while hidden. The material animations of each
// name of `plan` join the first of those of their name, or make one of their own: STEP
// channels through KHR_animation_pointer on the glTF materials of `mats`. Gives the number
// added.
int addanimations(gltfbuild& b, const scenemodel& m, const nodemap& map,
                  const std::vector<playedanim>& played, const visplan& vis, const hidenodes& h,
                  const materialplan& plan, const materialset& mats);

} // namespace tavrik::ds
