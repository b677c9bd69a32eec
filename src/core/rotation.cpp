// Rotation decoding; both stored forms are laid out for row vectors, so both are transposed.
#include "core/rotation.h"

namespace tavrik::core
{

glm::mat3 rowrotation(const std::array<float, 9>& stored)
{
    // glm's column i is the transpose's column i, that is the stored row i
    glm::mat3 m;
    for (int i = 0; i < 3; ++i)
        m[i] = glm::vec3(stored[3 * i], stored[3 * i + 1], stored[3 * i + 2]);
    return m;
}

glm::mat3 pivotrotation(unsigned pivot, bool negpivot, bool negc, bool negd, float a, float b)
{
    if (pivot > 8) return glm::mat3(1.0f);
    const unsigned prow = pivot / 3, pcol = pivot % 3;
    const float rest[4] = {a, b, negc ? -b : b, negd ? -a : a};
    std::array<float, 9> stored{};
    int k = 0;
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) {
            if (r == prow && c == pcol)
                stored[3 * r + c] = negpivot ? -1.0f : 1.0f;
            else if (r != prow && c != pcol)
                stored[3 * r + c] = rest[k++];
        }
    return rowrotation(stored);
}

} // namespace tavrik::core
