// The matrix helpers on the CPU: products in place, scale, points and pivot matrices.
#include <gtest/gtest.h>

#include "classic/matrix.h"

using namespace tavrik::classic;

namespace
{

// Checks the matrix helpers against results obtained another way: a plain triple loop for matmul,
// a table of 3x3 parts for pivotmatrix, and known values or a second call for the rest. Elements
// lie column by column, so row r of column c is m[4 * c + r] and the translation sits in m[12] to
// m[14]. Comparisons are exact, which works because the inputs are small multiples of powers of
// two that a float multiplies and adds without rounding.
matrix numbered(float base) // distinct, non-symmetric elements
{
    matrix m;
    for (int i = 0; i < 16; ++i)
        m[i] = base + float(i * i % 7) - 0.5f * float(i);
    return m;
}

matrix product(const matrix& a, const matrix& b) // by rows and columns, written out
{
    matrix p{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                p[4 * c + r] += a[4 * k + r] * b[4 * c + k];
    return p;
}

} // namespace

TEST(matmul, inplace)
{
    const matrix m = numbered(1), s = numbered(-3);
    matrix d = m;
    // The output is also the first operand here and the second one below, so matmul must not read
    // back elements of d that it has already overwritten.
    matmul(d, d, s);
    EXPECT_EQ(d, product(m, s));
    d = m;
    matmul(d, s, d);
    EXPECT_EQ(d, product(s, m));
    EXPECT_NE(product(m, s), product(s, m));
}

TEST(matscale, identitythenpoint)
{
    matrix m;
    matidentity(m);
    matscale(m, 2, 3, 4);
    const matrix want{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    EXPECT_EQ(m, want);
    vec3 p;
    transformpoint(p, m, {1, 1, 1});
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 3);
    EXPECT_EQ(p.z, 4);
}

TEST(matscale, actsbeforethematrix)
{
    matrix m = numbered(2);
    const matrix before = m;
    // The factors go to the first three columns and leave the translation column alone, so a point
    // is scaled before the old matrix acts on it.
    matscale(m, 2, -1, 0.5f);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(m[r], before[r] * 2);
        EXPECT_EQ(m[4 + r], -before[4 + r]);
        EXPECT_EQ(m[8 + r], before[8 + r] * 0.5f);
        EXPECT_EQ(m[12 + r], before[12 + r]);
    }
}

TEST(transformpoint, translationandfourthrow)
{
    matrix m;
    matidentity(m);
    m[12] = 5;
    m[13] = 6;
    m[14] = 7;
    // The fourth row must have no effect: dividing by a w of -2 would turn x from 5 into -2.5.
    m[3] = m[7] = m[11] = 9;
    m[15] = -2;
    vec3 p;
    transformpoint(p, m, {0, 0, 0});
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    EXPECT_EQ(p.z, 7);
}

TEST(transformpoint, sameinandout)
{
    const matrix m = numbered(0.25f);
    const vec3 src{1.5f, -2, 3};
    vec3 apart;
    transformpoint(apart, m, src);
    vec3 same = src;
    // The source x is still needed for y and z after the new x is known.
    transformpoint(same, m, same);
    EXPECT_EQ(same.x, apart.x);
    EXPECT_EQ(same.y, apart.y);
    EXPECT_EQ(same.z, apart.z);
    EXPECT_EQ(apart.x, m[0] * 1.5f + m[4] * -2 + m[8] * 3 + m[12]);
}

// For pivots 0 to 8 the 1 stands at row pivot % 3, column pivot / 3; the first remaining column
// holds a, b and the second b, a. Bit 0 of neg negates the 1, bit 1 the second column's b, bit 2
// its a.
struct pivotcase {
    const char* name;
    unsigned pivot, neg;
    float a, b;
    std::array<float, 9> rows; // the upper 3x3 part, row by row
};

const pivotcase pivots[] = {
    {"pivot 0", 0, 0, 0.5f, 0.25f, {1, 0, 0, 0, 0.5f, 0.25f, 0, 0.25f, 0.5f}},
    {"neg 2 negates B", 0, 2, 0.5f, 0.25f, {1, 0, 0, 0, 0.5f, -0.25f, 0, 0.25f, 0.5f}},
    {"neg 7", 0, 7, 0.5f, 0.25f, {-1, 0, 0, 0, 0.5f, -0.25f, 0, 0.25f, -0.5f}},
    {"neg 8 is neg 0", 0, 8, 0.5f, 0.25f, {1, 0, 0, 0, 0.5f, 0.25f, 0, 0.25f, 0.5f}},
    {"neg 16 negates nothing", 0, 16, 0.5f, 0.25f, {1, 0, 0, 0, 0.5f, 0.25f, 0, 0.25f, 0.5f}},
    {"neg 23 negates nothing", 0, 23, 0.5f, 0.25f, {1, 0, 0, 0, 0.5f, 0.25f, 0, 0.25f, 0.5f}},
    {"neg 9 is neg 1", 0, 9, 0.5f, 0.25f, {-1, 0, 0, 0, 0.5f, 0.25f, 0, 0.25f, 0.5f}},
    {"pivot 1", 1, 0, 0.5f, 0.25f, {0, 0.5f, 0.25f, 1, 0, 0, 0, 0.25f, 0.5f}},
    {"pivot 2", 2, 0, 0.5f, 0.25f, {0, 0.5f, 0.25f, 0, 0.25f, 0.5f, 1, 0, 0}},
    {"pivot 3", 3, 0, 0.5f, 0.25f, {0, 1, 0, 0.5f, 0, 0.25f, 0.25f, 0, 0.5f}},
    {"pivot 4 neg 5", 4, 5, 0.5f, 0.25f, {0.5f, 0, 0.25f, 0, -1, 0, 0.25f, 0, -0.5f}},
    {"pivot 5", 5, 0, 0.5f, 0.25f, {0.5f, 0, 0.25f, 0.25f, 0, 0.5f, 0, 1, 0}},
    {"pivot 6", 6, 0, 0.5f, 0.25f, {0, 0, 1, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0}},
    {"pivot 7 neg 6", 7, 6, 0.5f, 0.25f, {0.5f, -0.25f, 0, 0, 0, 1, 0.25f, -0.5f, 0}},
    {"pivot 8", 8, 0, 0.5f, 0.25f, {0.5f, 0.25f, 0, 0.25f, 0.5f, 0, 0, 0, 1}},
    {"pivot 9", 9, 0, 0.5f, 0.25f, {-0.5f, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"pivot 9 ignores neg", 9, 7, 0.5f, 0.25f, {-0.5f, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"pivot 12", 12, 7, 0.5f, 0.25f, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

TEST(pivotmatrix, placements)
{
    for (const pivotcase& c : pivots) {
        SCOPED_TRACE(c.name);
        matrix m = numbered(5); // every element must be written
        pivotmatrix(m, c.pivot, c.neg, c.a, c.b);
        matrix want{};
        // The table reads by rows and the matrix by columns: row 1, column 2 goes from rows[5] to
        // want[9].
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                want[4 * col + r] = c.rows[3 * r + col];
        want[15] = 1;
        EXPECT_EQ(m, want);
    }
}
