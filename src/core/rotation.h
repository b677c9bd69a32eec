// The two stored forms of a rotation (a node's, or an animation's rotation records), decoded
// to a 3 x 3 in column-vector form.
#pragma once

#include <array>

#include <glm/glm.hpp>

namespace tavrik::core
{

// The compressed form: the pivot entry at row pivot / 3, column pivot % 3 is -1 when `negpivot`,
// else +1, the rest of its row and column 0, and the four remaining entries, row by row, are
// A, B, C, D with C = -B when `negc` and D = -A when `negd`. A pivot above 8 is no rotation.
glm::mat3 pivotrotation(unsigned pivot, bool negpivot, bool negc, bool negd, float a, float b);
// The nine entries of a 3 x 3 stored row by row for row vectors.
glm::mat3 rowrotation(const std::array<float, 9>& stored);

} // namespace tavrik::core
