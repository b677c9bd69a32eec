// A 3 x 3 singular value decomposition by Jacobi rotations, the node transforms built from it,
// and the checks of vectors against float range.
#include "ds/export/decompose.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tavrik::ds
{

namespace
{

// Eigenvalues `w` and eigenvectors (the columns of `v`) of a symmetric matrix.
void symmetriceigen(glm::dmat3 a, glm::dmat3& v, glm::dvec3& w)
{
    // Gathers every rotation, so its columns stay orthonormal and column i belongs to `w[i]`, in
    // no sorted order.
    v = glm::dmat3(1.0);
    for (int sweep = 0; sweep < 60; ++sweep) {
        const double off = a[1][0] * a[1][0] + a[2][0] * a[2][0] + a[2][1] * a[2][1];
        const double diag = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
        // Both sums hold squares, so 1e-30 means off-diagonal entries about 1e-15 of the diagonal.
        // With a NaN neither test holds, and the sweep limit ends the loop.
        if (off <= 1e-30 * diag || off == 0) break;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q) {
                const double apq = a[q][p];
                if (apq == 0) continue;
                const double theta = (a[q][q] - a[p][p]) / (2 * apq);
                // The smaller root of t² + 2·theta·t = 1, which keeps the turn within 45 degrees.
                // Equal diagonals 2 and 2 with `apq` 1 give theta 0, t 1 and the eigenvalues 1 and
                // 3; a sign of 0 there would leave them unturned.
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                glm::dmat3 j(1.0); // a' = jᵀ a j zeroes a[p][q]
                j[p][p] = c;
                j[q][q] = c;
                j[q][p] = s;
                j[p][q] = -s;
                a = glm::transpose(j) * a * j;
                v = v * j;
            }
    }
    w = glm::dvec3(a[0][0], a[1][1], a[2][2]);
}

// Any unit vector perpendicular to the unit vector `a`.
glm::dvec3 perpendicular(const glm::dvec3& a)
{
    // The chosen axis has a component below 0.6 along `a`, so the cross product is at least 0.8
    // long and safe to normalise.
    const glm::dvec3 axis = std::abs(a.x) < 0.6   ? glm::dvec3(1, 0, 0)
                            : std::abs(a.y) < 0.6 ? glm::dvec3(0, 1, 0)
                                                  : glm::dvec3(0, 0, 1);
    return glm::normalize(glm::cross(a, axis));
}

// a = u · diag(s) · vᵀ with u and v rotations (determinant +1); s is sorted by size, and its
// last entry is negative where a mirrors.
void svd(const glm::dmat3& a, glm::dmat3& u, glm::dvec3& s, glm::dmat3& v)
{
    glm::dvec3 w;
    // The eigenvectors of aᵀa are the columns of `v`, its eigenvalues the squares of the singular
    // values.
    symmetriceigen(glm::transpose(a) * a, v, w);
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int i, int j) { return w[i] > w[j]; });
    const glm::dmat3 unsorted = v;
    for (int i = 0; i < 3; ++i) {
        v[i] = unsorted[order[i]];
        // Rounding can leave a zero eigenvalue slightly negative, whose root would be NaN.
        s[i] = std::sqrt(std::max(w[order[i]], 0.0));
    }
    // columns of u from a · v, completed where a flattens a direction
    const double tiny = 1e-12 * std::max(s[0], 1e-300);
    int made = 0;
    // The values are sorted, so the first negligible one ends the loop. The length of a · v
    // replaces the root, since squaring `a` loses digits of small values.
    for (int i = 0; i < 3; ++i) {
        const glm::dvec3 c = a * v[i];
        const double len = glm::length(c);
        if (s[i] <= tiny || len <= tiny) break;
        u[i] = c / len;
        s[i] = len;
        ++made;
    }
    if (made == 0) u[0] = glm::dvec3(1, 0, 0);
    if (made <= 1) u[1] = perpendicular(u[0]);
    u[1] = glm::normalize(u[1] - glm::dot(u[0], u[1]) * u[0]);
    const glm::dvec3 third = glm::cross(u[0], u[1]);
    // With three columns made, keeps the side on which a · v[2] lies, so that a mirroring `a`
    // still shows in u's determinant below.
    u[2] = made == 3 && glm::dot(u[2], third) < 0 ? -third : third;
    for (int i = made; i < 3; ++i)
        s[i] = 0;
    // Negating the third column of both leaves the product as it was.
    if (glm::determinant(v) < 0) {
        v[2] = -v[2];
        u[2] = -u[2];
    }
    // Here the sign moves into `s[2]` instead, which again keeps the product.
    if (glm::determinant(u) < 0) {
        u[2] = -u[2];
        s[2] = -s[2];
    }
}

glm::dquat rotationof(const glm::dmat3& r)
{
    return glm::normalize(glm::quat_cast(r));
}

} // namespace

glm::dmat4 matrixof(const trs& t)
{
    // Scaling the columns gives R · S, so the scale acts before the rotation.
    glm::dmat4 m(glm::mat3_cast(t.rotation));
    for (int c = 0; c < 3; ++c)
        m[c] *= t.scale[c];
    m[3] = glm::dvec4(t.translation, 1.0);
    return m;
}

trs nearesttrs(const glm::dmat4& m, int mirror)
{
    glm::dmat3 a(m);
    glm::dvec3 sign(1.0);
    // Negating one column makes the determinant positive, so `r` comes out a rotation; the sign
    // returns with the scale. For diag(-2, 3, 1), mirror 0 gives no rotation and scale (-2, 3, 1);
    // mirror 1 gives a half turn about z and (2, -3, 1).
    if (glm::determinant(a) < 0) sign[mirror] = -1;
    for (int c = 0; c < 3; ++c)
        a[c] *= sign[c];
    glm::dmat3 u, v;
    glm::dvec3 s;
    svd(a, u, s, v);
    const glm::dmat3 r = u * glm::transpose(v);
    // Symmetric, as it equals v · diag(s) · vᵀ. Only its diagonal is kept; what lies off it is
    // shear, which `trserror` shows.
    const glm::dmat3 rest = glm::transpose(r) * a;
    trs t;
    t.translation = glm::dvec3(m[3]);
    t.rotation = rotationof(r);
    for (int c = 0; c < 3; ++c)
        t.scale[c] = rest[c][c] * sign[c];
    return t;
}

double trserror(const glm::dmat4& m, const trs& t)
{
    const glm::dmat3 a(m), b(matrixof(t));
    double diff = 0, size = 0;
    for (int c = 0; c < 3; ++c) {
        diff = std::max(diff, glm::length(a[c] - b[c]));
        size = std::max(size, glm::length(a[c]));
    }
    // Relative to the longest column of `m`; for a zero linear part, the plain difference.
    // Translations aren't compared.
    return size > 0 ? diff / size : diff;
}

void splittrs(const glm::dmat4& m, trs& upper, trs& lower)
{
    glm::dmat3 u, v;
    glm::dvec3 s;
    svd(glm::dmat3(m), u, s, v);
    upper.translation = glm::dvec3(m[3]);
    upper.rotation = rotationof(u);
    // The last entry is negative where `m` mirrors, so both rotations stay proper.
    upper.scale = s;
    lower = trs{};
    lower.rotation = rotationof(glm::transpose(v));
}

std::optional<glm::dmat4> affineinverse(const glm::dmat4& m)
{
    const glm::dmat3 a(m);
    const double det = glm::determinant(a);
    const double size = glm::length(a[0]) * glm::length(a[1]) * glm::length(a[2]);
    // Dividing by the column lengths makes the test independent of scale: a uniform scale of 1e-6
    // has determinant and size both 1e-18 and passes, while nearly coplanar columns fail.
    if (!std::isfinite(det) || !std::isfinite(size) || size == 0 || std::abs(det) <= 1e-12 * size)
        return std::nullopt;
    const glm::dmat3 inv = glm::inverse(a);
    glm::dmat4 out(inv);
    // Undoes x → a · x + t, whose inverse is inv · x - inv · t.
    out[3] = glm::dvec4(-(inv * glm::dvec3(m[3])), 1.0);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            if (!std::isfinite(out[c][r])) return std::nullopt;
    return out;
}

bool representable(const glm::dvec3& v)
{
    // At half the range, the sum or difference of two vectors that pass still fits a float.
    constexpr double limit = FLT_MAX / 2;
    return std::abs(v.x) <= limit && std::abs(v.y) <= limit && std::abs(v.z) <= limit;
}

glm::dvec3 unitor0(const glm::dvec3& v)
{
    if (v == glm::dvec3(0.0)) return v;
    const double len = glm::length(v);
    // A length whose squares overflow is infinite and gives zero, as does a NaN.
    return len > 1e-30 && len <= DBL_MAX ? v * (1 / len) : glm::dvec3(0.0);
}

} // namespace tavrik::ds
