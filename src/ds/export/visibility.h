// The polygons that visibility animations switch on and off, gathered by the visibility command
// that rules them, and what each animation shows of them frame by frame; made by makegltf
// for the meshes and the animations.
#pragma once

#include <string>
#include <vector>

#include "ds/scene/animate.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// Polygons after visibility commands for one node that store one value: they are shown and
// hidden together.
struct visgroup {
    int visnode = -1;
    bool rest = true; // shown at rest (by the stored value)
};

// The visibility animations of one name, played together as the scene plays them: frames 0 to
// the longest count, each animation wrapping at its own.
struct playedvis {
    std::string name;
    int frames = 1;
    std::vector<std::vector<bool>> shown; // per group, per frame
};

struct visplan {
    std::vector<bool> exported; // per polygon of the model: written (drawn at rest, or shown at
                                // some frame of an animation)
    std::vector<int> group;     // per polygon: its group; -1: the animations never switch it
    std::vector<visgroup> groups;
    std::vector<playedvis> played; // one per name, in the order the names first play
};

// The plan for model `m` with the visibility animations of `a`; without any, every polygon drawn
// at rest is exported and none is in a group.
visplan planvisibility(const scenemodel& m, const modelanims& a);

} // namespace tavrik::ds
