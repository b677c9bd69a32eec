// The values of an animation's tracks at a frame: pure functions of the records, for the scene
// and the programs that show a pose.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "ds/anim/records.h"

namespace tavrik::ds
{

// The frame that `frame` shows in an animation of `framecount` frames: frames wrap at the
// count (negative ones too), and a count of 0 shows frame 0.
int wrapframe(int frame, int framecount);

// A node's transform parts at a frame. Each part that is none keeps the model's own value; the
// others replace it, so that the node's local matrix is T · R · S from the parts.
struct nodepose {
    std::optional<glm::vec3> trans;
    std::optional<glm::mat3> rot; // column-vector form
    std::optional<glm::vec3> scale;
    std::optional<glm::vec3> invscale; // the stored inverses, set with scale
};

// The pose of the model's node `node`; a node that the animation does not list keeps all parts.
// Between samples of a step above 1, translation and scale are interpolated linearly, and the
// rotation is the nearer sample (the earlier one halfway), which keeps it a rotation.
nodepose evaluatenode(const jointanim& a, std::size_t node, int frame);

struct patternshown {
    std::string texname;
    std::string palname; // "" when the animation has no palette names
};

// What the material shows from the last key at or before the frame (the first key before that);
// none when the material is past the list or has no keys.
std::optional<patternshown> evaluatepattern(const patternanim& a, std::size_t material, int frame);

struct texsrt {
    float scales = 1, scalet = 1;
    texrotation rotation;
    float transs = 0, transt = 0;
};

// None when the material is past the list. Rotations between samples are the nearer sample.
std::optional<texsrt> evaluatesrt(const srtanim& a, std::size_t material, int frame);

struct materialcolours {
    glm::vec3 diffuse{0.0f}, ambient{0.0f}, specular{0.0f}, emission{0.0f}; // 0..1
    int alpha = 31;                                                         // 0..31
};

// None when the material is past the list.
std::optional<materialcolours> evaluatematerial(const materialanim& a, std::size_t material,
                                                int frame);

// Whether the animation draws node `node` at the frame; none when it does not list the node or
// has no frames.
std::optional<bool> evaluatevisibility(const visibilityanim& a, std::size_t node, int frame);

} // namespace tavrik::ds
