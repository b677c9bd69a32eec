// 4x4 matrices in OpenGL's column-major order, the 31-slot matrix stack and its helpers;
// used by the display-list interpreter and the scene drawing.
#pragma once

#include <array>

#include "formats/records.h"

using matrix = std::array<float, 16>; // element (row r, column c) at 4c + r
struct vec3 {
    float x = 0, y = 0, z = 0;
};

inline matrix curmatrix{};                          // the working matrix
inline std::array<matrix, slotcount> matrixstack{}; // saved object matrices
inline int curslot = 0;                             // -1: no slot

// Slot indexes come from file data; only 0..30 may index matrixstack.
constexpr bool isslot(int slot)
{
    return slot >= 0 && slot < slotcount;
}

void matzero(matrix& m);
void matidentity(matrix& m);
void matmul(matrix& dst, const matrix& a, const matrix& b);       // dst = a x b; dst may be a or b
void matscale(matrix& m, float x, float y, float z);              // m = m x scale(x, y, z)
void transformpoint(vec3& dst, const matrix& m, const vec3& src); // no w, no division
// The rotation of an object's compressed pivot: `pivot` places one of +-1 and the
// 2x2 block of a, b, B, A; bits 0..2 of `neg` negate one, B and A.
void pivotmatrix(matrix& dst, unsigned pivot, unsigned neg, float a, float b);
