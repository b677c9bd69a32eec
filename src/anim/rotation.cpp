// Decoding of the compressed and basis rotation records into column-vector matrices.
#include "anim/rotation.h"

namespace
{

// Both forms are stored for row vectors: stored row r, column c is the column-vector form's
// column r, row c, which is glm's m[r][c].
glm::mat3 fromstored(const float (&s)[3][3])
{
    glm::mat3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = s[r][c];
    return m;
}

} // namespace

glm::mat3 pivotrotation(std::uint32_t info, std::int16_t a, std::int16_t b)
{
    const int pivot = static_cast<int>(info & 15);
    const int prow = pivot / 3, pcol = pivot % 3;
    const float fa = a / 4096.0f, fb = b / 4096.0f;
    const float rest[4] = {fa, fb, info & 0x20 ? -fb : fb, info & 0x40 ? -fa : fa};
    float s[3][3] = {};
    s[prow][pcol] = info & 0x10 ? -1.0f : 1.0f;
    int next = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != prow && c != pcol) s[r][c] = rest[next++];
    return fromstored(s);
}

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
    for (int c = 0; c < 3; ++c)
        s[2][c] = row2[c];
    return fromstored(s);
}
