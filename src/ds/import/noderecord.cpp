// Rounding to the records' fixed point, and the compressed rotation found in a stored one.
#include "ds/import/noderecord.h"

#include <cmath>

#include "core/rotation.h"

namespace tavrik::ds
{

namespace
{

// Converts node transforms to fixed point with 12 fraction bits and back. quantise rounds each
// value through fixed and stops at the first that passes its limit; transformof divides the stored
// integers by 4096 again, so it shows the transform with its rounding. identityrotation and
// compressed compare stored integers exactly, so they need a record that already holds its final
// rotation.
constexpr std::int64_t fx32limit = 0x7FFFFFFF, fx16limit = 0x7FFF;

std::string triple(const glm::dvec3& v)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", v.x, v.y, v.z);
    return text;
}

} // namespace

// Halves round away from zero, and 0.5 becomes 2048. The range is tested on the double because
// converting one out of range to an integer is undefined; on failure `out` keeps its value.
bool fixed(double v, std::int64_t limit, std::int32_t& out)
{
    const double steps = std::round(v * fxone);
    if (!(std::abs(steps) <= double(limit))) return false; // NaN fails too
    out = static_cast<std::int32_t>(steps);
    return true;
}

bool identityrotation(const noderecord& n)
{
    for (int i = 0; i < 9; ++i)
        if (n.rotation[static_cast<std::size_t>(i)] != (i % 4 == 0 ? fxone : 0)) return false;
    return true;
}

std::optional<pivotform> compressed(const noderecord& n)
{
    const auto& m = n.rotation;
    // The first entry that fits as pivot wins. The four entries outside its row and column land in
    // `rest` in row order: a 30 degree turn about z has pivot 8 and gives a = 3547, b = 2048, c =
    // -2048, d = 3547, so only negc is set.
    for (unsigned p = 0; p < 9; ++p) {
        const unsigned prow = p / 3, pcol = p % 3;
        if (std::abs(m[p]) != fxone) continue;
        bool zeros = true;
        std::int16_t rest[4];
        int k = 0;
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned c = 0; c < 3; ++c) {
                if (r == prow && c == pcol) continue;
                if (r == prow || c == pcol)
                    zeros = zeros && m[3 * r + c] == 0;
                else
                    rest[k++] = m[3 * r + c];
            }
        if (!zeros) continue;
        const std::int16_t a = rest[0], b = rest[1], c = rest[2], d = rest[3];
        if ((c != b && c != -b) || (d != a && d != -a)) continue;
        // -32768 has no positive value to negate from
        if (a == -32768 || b == -32768) continue;
        return pivotform{p, m[p] < 0, c != b, d != a, a, b};
    }
    return std::nullopt;
}

// A failure returns at once, and the fields converted before it are already written to `n`.
std::optional<std::string> quantise(noderecord& n, const glm::dvec3& t, const glm::dmat3& r,
                                    const glm::dvec3& s)
{
    for (int c = 0; c < 3; ++c)
        if (!fixed(t[c], fx32limit, n.translation[static_cast<std::size_t>(c)]))
            return "node '" + n.name + "': its translation " + triple(t) +
                   " passes the 524288 units a node's translation holds";
    for (int c = 0; c < 3; ++c)
        if (!fixed(s[c], fx32limit, n.scale[static_cast<std::size_t>(c)]))
            return "node '" + n.name + "': its scale " + triple(s) +
                   " passes the 524288 a node's scale holds";
    // stored row i is column i of the column-vector form
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            std::int32_t v;
            if (!fixed(r[i][j], fx16limit, v))
                return "node '" + n.name + "': its rotation is no rotation a node holds";
            n.rotation[static_cast<std::size_t>(3 * i + j)] = static_cast<std::int16_t>(v);
        }
    return std::nullopt;
}

nodetransform transformof(const noderecord& n)
{
    nodetransform t;
    for (int c = 0; c < 3; ++c) {
        // A float holds 24 bits exactly, so a translation beyond 4096 units can lose its lowest
        // steps here.
        t.translation[c] = float(n.translation[static_cast<std::size_t>(c)]) / fxone;
        t.scale[c] = float(n.scale[static_cast<std::size_t>(c)]) / fxone;
    }
    std::array<float, 9> stored;
    for (std::size_t i = 0; i < 9; ++i)
        stored[i] = float(n.rotation[i]) / fxone;
    t.rotation = core::rowrotation(stored);
    return t;
}

} // namespace tavrik::ds
