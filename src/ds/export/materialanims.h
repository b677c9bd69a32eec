// A model's texture pattern, texture transform and material colour animations as the export
// writes them: what each glTF material needs for them (an atlas for its patterns, a texture
// transform, BLEND, an emissive factor), and per name of animation the values of the pointer
// channels at every frame. Made by makegltf before the materials, read by addmaterials and
// addanimations.
#pragma once

#include <string>
#include <vector>

#include "ds/export/atlas.h"
#include "ds/scene/animate.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// What a channel drives of its material: the texture transform's parts (on each texture of the
// material), the base colour factor (colour and alpha) or the emissive factor.
enum class materialpath { offset, rotation, scale, basecolour, emission };

struct materialchannel {
    int material = -1; // the model's
    materialpath path = materialpath::offset;
    std::vector<int> frames;   // STEP keys: the first frame, each that changes, the last
    std::vector<float> values; // per key: 2 (offset, scale), 1 (rotation), 4 or 3 (colours)
};

// The material animations of one name, played together: frames 0 to the longest count less
// one, each animation wrapping at its own count.
struct materialgroup {
    std::string name;
    int frames = 1;
    std::vector<materialchannel> channels;
};

struct animatedmaterial {
    int atlas = -1;         // its atlas in the plan; -1: its own texture
    bool transform = false; // its texture transform is written whole, even the identity
    bool blend = false;     // some frame shows it translucent: BLEND, and alpha 0 shows nothing
    bool emission = false;  // some frame gives it an emission: the emissive factor is written
    // at alpha 0 in every frame, with the wire rule: its polygons' edges as lines, opaque
    bool lines = false;
};

struct materialplan {
    std::vector<animatedmaterial> of; // one per material of the model
    std::vector<atlasplan> atlases;
    std::vector<materialgroup> groups; // in the order the names first play
    std::vector<std::string> leftout;  // what glTF cannot carry, a few words each
};

// The names of the material animations of `a`, each once, in the order they first come.
std::vector<std::string> materialnames(const modelanims& a);

// The plan for model `m` of `s` with the material animations of `a`, the polygons `exported`
// (the visibility plan's) as they are drawn, and `alpha0` the rule for materials at alpha 0. With
// the wire rule a material that some frame raises from alpha 0 keeps its triangles (a primitive
// cannot change from lines to triangles over time), and its frames at alpha 0 show nothing.
materialplan planmaterials(const scene& s, const scenemodel& m, const modelanims& a,
                           const std::vector<bool>& exported, alphazero alpha0);

} // namespace tavrik::ds
