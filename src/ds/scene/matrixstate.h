// The current matrix and the stack slots as the stream and the display lists share them.
#pragma once

#include <array>

#include <glm/glm.hpp>

#include "core/records.h"

namespace tavrik::ds
{

// A matrix, the matrix its normals are transformed by, and what it is made of: the matrix of
// source `base` (a node or a skin blend; -1: model space) times `k`.
struct matrixstate {
    glm::mat4 m{1.0f};
    glm::mat3 n{1.0f};
    int base = -1;
    glm::mat4 k{1.0f};
};

using matrixslots = std::array<matrixstate, core::slotcount>;

// Both the stream and the lists scale the current matrix (render code 0x0B, list command 0x1B):
// a product with a diagonal matrix on the right scales the columns.
inline void scaleby(matrixstate& c, glm::vec3 f)
{
    for (int i = 0; i < 3; ++i) {
        c.m[i] *= f[i];
        c.n[i] *= f[i];
        c.k[i] *= f[i];
    }
}

} // namespace tavrik::ds
