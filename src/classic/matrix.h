// 4x4 matrices in OpenGL's column-major order and their helpers; used by the display-list
// interpreter and the scene drawing on the viewer state's matrix stack.
#pragma once

#include <array>

#include "core/records.h"

namespace tavrik::classic
{

using matrix = std::array<float, 16>; // element (row r, column c) at 4c + r
struct vec3 {
    float x = 0, y = 0, z = 0;
};

// Slot indexes come from file data; only 0..30 may index the matrix stack.
constexpr bool isslot(int slot)
{
    return slot >= 0 && slot < core::slotcount;
}

void matzero(matrix& m);
void matidentity(matrix& m);
void matmul(matrix& dst, const matrix& a, const matrix& b);       // dst = a x b; dst may be a or b
void matscale(matrix& m, float x, float y, float z);              // m = m x scale(x, y, z)
void transformpoint(vec3& dst, const matrix& m, const vec3& src); // no w, no division
// The rotation of an object's compressed pivot: `pivot` places one of +-1 and the
// 2x2 block of a, b, B, A; bits 0..2 of `neg` negate one, B and A.
void pivotmatrix(matrix& dst, unsigned pivot, unsigned neg, float a, float b);

} // namespace tavrik::classic
