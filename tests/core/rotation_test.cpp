// The two stored rotation forms, decoded to column-vector matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "core/rotation.h"

using namespace tavrik::core;

namespace
{

void expectstored(const glm::mat3& m, const std::array<float, 9>& stored)
{
    // stored row r, column c is the column-vector matrix's entry at row c, column r: m[r][c]
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(m[r][c], stored[static_cast<std::size_t>(3 * r + c)])
                << "stored row " << r << " column " << c;
}

} // namespace

TEST(rowrotation, transposes)
{
    // a quarter turn for row vectors: x goes to y
    const glm::mat3 m = rowrotation({0, 1, 0, -1, 0, 0, 0, 0, 1});
    EXPECT_EQ(m * glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
    EXPECT_EQ(m * glm::vec3(0, 1, 0), glm::vec3(-1, 0, 0));
}

TEST(pivotrotation, layouts)
{
    const float a = 0.25f, b = 0.5f;
    struct pivotcase {
        const char* name;
        unsigned pivot;
        bool negpivot, negc, negd;
        std::array<float, 9> stored;
    };
    const pivotcase cases[] = {
        {"pivot 0", 0, false, false, false, {1, 0, 0, 0, a, b, 0, b, a}},
        {"pivot 4, negated", 4, true, true, true, {a, 0, b, 0, -1, 0, -b, 0, -a}},
        {"pivot 5", 5, false, true, false, {a, b, 0, 0, 0, 1, -b, a, 0}},
        {"pivot 8", 8, false, false, true, {a, b, 0, b, -a, 0, 0, 0, 1}},
        {"pivot 9 is no rotation", 9, true, true, true, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const pivotcase& c : cases) {
        SCOPED_TRACE(c.name);
        expectstored(pivotrotation(c.pivot, c.negpivot, c.negc, c.negd, a, b), c.stored);
    }
}

// A turn about any pivot with C = -B is a rotation: orthonormal with determinant 1.
TEST(pivotrotation, turnsarerotations)
{
    const float angle = 0.7f;
    for (unsigned pivot : {0u, 4u, 8u}) {
        SCOPED_TRACE(pivot);
        const glm::mat3 m =
            pivotrotation(pivot, false, true, false, std::cos(angle), std::sin(angle));
        EXPECT_NEAR(glm::determinant(m), 1, 1e-6);
        const glm::mat3 identity = glm::transpose(m) * m;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(identity[i][j], i == j ? 1 : 0, 1e-6);
    }
}
