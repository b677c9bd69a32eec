// The matrix helpers of the object pass and the display-list interpreter.
#include "classic/matrix.h"

namespace tavrik::classic
{

// Builds and combines 4x4 matrices for column vectors, with the translation in elements 12 to 14.
// Products and pivot matrices are built in a local and copied out at the end.
void matzero(matrix& m)
{
    m.fill(0.0f);
}

void matidentity(matrix& m)
{
    matzero(m);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void matmul(matrix& dst, const matrix& a, const matrix& b)
{
    // The local result lets dst be a or b, as in matscale, without overwriting elements still to
    // be read.
    matrix t;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + r] * b[4 * c + k];
            t[4 * c + r] = sum;
        }
    dst = t;
}

void matscale(matrix& m, float x, float y, float z)
{
    matrix s;
    matidentity(s);
    s[0] = x;
    s[5] = y;
    s[10] = z;
    matmul(m, m, s);
}

void transformpoint(vec3& dst, const matrix& m, const vec3& src)
{
    // The copy lets dst and src be the same point.
    const vec3 p = src;
    dst.x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    dst.y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    dst.z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
}

void pivotmatrix(matrix& dst, unsigned pivot, unsigned neg, float a, float b)
{
    matrix m;
    matzero(m);
    m[15] = 1.0f;
    if (pivot <= 8) {
        // neg 16 and above negates nothing; bit 3 alone is ignored
        const unsigned bits = neg < 16 ? neg : 0;
        const float one = (bits & 1) ? -1.0f : 1.0f;
        const float bb = (bits & 2) ? -b : b;
        const float aa = (bits & 4) ? -a : a;
        // The pivot counts down the columns. Pivot 4 gives row 1, column 1, so m[5] takes the one,
        // and the remaining rows and columns 0 and 2 put a, b, bb and aa in m[0], m[2], m[8] and
        // m[10].
        const int row = pivot % 3, col = pivot / 3;
        const int r1 = row == 0 ? 1 : 0, r2 = row == 2 ? 1 : 2;
        const int c1 = col == 0 ? 1 : 0, c2 = col == 2 ? 1 : 2;
        m[4 * col + row] = one;
        m[4 * c1 + r1] = a;
        m[4 * c1 + r2] = b;
        m[4 * c2 + r1] = bb;
        m[4 * c2 + r2] = aa;
    } else if (pivot == 9) {
        m[0] = -a;
    }
    dst = m;
}

} // namespace tavrik::classic
