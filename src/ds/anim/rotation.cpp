// Decoding of the basis rotation records into column-vector matrices.
#include "ds/anim/rotation.h"

#include "core/rotation.h"

namespace tavrik::ds
{

using core::rowrotation;

glm::mat3 basisrotation(const std::array<std::uint16_t, 5>& w)
{
    // m00 m01 m02 m10 m11: the words' top 13 bits, signed
    auto top = [&](int i) { return (static_cast<std::int16_t>(w[i]) >> 3) / 4096.0f; };
    float s[3][3] = {{top(0), top(1), top(2)}, {top(3), top(4), 0}, {}};
    std::uint32_t n =
        (w[0] & 7u) << 12 | (w[1] & 7u) << 9 | (w[2] & 7u) << 6 | (w[3] & 7u) << 3 | (w[4] & 7u);
    if (n & 1) n |= 0x8000; // the lowest bit doubles as the sign
    s[1][2] = static_cast<std::int16_t>(n) / 32768.0f;
    const glm::vec3 row0(s[0][0], s[0][1], s[0][2]), row1(s[1][0], s[1][1], s[1][2]);
    const glm::vec3 row2 = glm::cross(row0, row1);
    return rowrotation({row0.x, row0.y, row0.z, row1.x, row1.y, row1.z, row2.x, row2.y, row2.z});
}

} // namespace tavrik::ds
