// Matrices as the translation, rotation and scale that glTF nodes hold, in double precision,
// and vectors as glTF's floats hold them; used by the node mapping, the meshes and the skins.
#pragma once

#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tavrik::ds
{

// A node transform T · R · S.
struct trs {
    glm::dvec3 translation{0.0};
    glm::dquat rotation{1.0, 0.0, 0.0, 0.0}; // unit length
    glm::dvec3 scale{1.0};
};

glm::dmat4 matrixof(const trs& t);

// The T · R · S nearest to `m` (an affine matrix): its translation, the rotation nearest to its
// linear part and the scale along the rotated axes. Where `m` mirrors, the scale of axis
// `mirror` is the negative one.
trs nearesttrs(const glm::dmat4& m, int mirror = 0);

// How far the linear part of `t` is from that of `m`, relative to the size of `m`'s.
double trserror(const glm::dmat4& m, const trs& t);

// `m` exactly as upper · lower, each a T · R · S (a singular value decomposition: upper
// holds the translation, a rotation and the scale, lower the second rotation).
void splittrs(const glm::dmat4& m, trs& upper, trs& lower);

// The inverse of an affine matrix; none when it is singular or beyond double range.
std::optional<glm::dmat4> affineinverse(const glm::dmat4& m);

// Finite and within float range (a NaN fails every comparison).
bool representable(const glm::dvec3& v);
// `v` made unit length; zero when it is zero or too short or long to make one.
glm::dvec3 unitor0(const glm::dvec3& v);

} // namespace tavrik::ds
