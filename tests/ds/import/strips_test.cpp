// Joining triangles into quads and strips: the DS view draws exactly the triangles given, each
// turned as before, in fewer vertices; only flat, convex pairs become quads.
#include <gtest/gtest.h>

#include <algorithm>

#include "ds/import/encodelist.h"
#include "ds/import/strips.h"
#include "ds/scene/displaylist.h"

using namespace tavrik::ds;

namespace
{

using corner = std::array<std::int32_t, 3>;
using triangle = std::array<corner, 3>;

listvertex vertex(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t s = 0)
{
    listvertex v;
    v.position = {x, y, z};
    v.texcoord = {s, 0};
    return v;
}

// A triangle begun at its least corner, its turn kept.
triangle canonical(triangle t)
{
    const auto least = std::min_element(t.begin(), t.end());
    std::rotate(t.begin(), least, t.end());
    return t;
}

// The triangles the DS view draws of the groups, sorted.
std::vector<triangle> drawn(const std::vector<listgroup>& groups, std::size_t& vertices)
{
    polygonrecord p;
    p.groups = groups;
    polygonsource src{"p", 0, packcommands(listcommands(p, {}, 4096))};
    matrixslots stack{};
    listcontext c{matrixstate{}, &stack};
    scenepolygon out;
    EXPECT_FALSE(runlist(src, c, out));
    vertices = out.vertices.size();
    std::vector<triangle> t;
    for (std::size_t i = 0; i + 3 <= out.indices.size(); i += 3) {
        triangle x;
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 v = out.vertices[out.indices[i + std::size_t(k)]].position * 4096.0f;
            x[std::size_t(k)] = {std::int32_t(v.x), std::int32_t(v.y), std::int32_t(v.z)};
        }
        t.push_back(canonical(x));
    }
    std::sort(t.begin(), t.end());
    return t;
}

std::vector<triangle> given(const std::vector<listvertex>& v,
                            const std::vector<std::array<std::uint32_t, 3>>& tris)
{
    std::vector<triangle> t;
    for (const auto& x : tris)
        t.push_back(canonical({v[x[0]].position, v[x[1]].position, v[x[2]].position}));
    std::sort(t.begin(), t.end());
    return t;
}

std::size_t groupsof(const std::vector<listgroup>& g, int primitive)
{
    return std::size_t(std::count_if(g.begin(), g.end(),
                                     [&](const listgroup& x) { return x.primitive == primitive; }));
}

} // namespace

// A flat grid of 4 x 3 squares, each two triangles with its own corners: quad strips along it.
TEST(joinstrips, gridbecomesquadstrips)
{
    std::vector<listvertex> v;
    std::vector<std::array<std::uint32_t, 3>> tris;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t first = std::uint32_t(v.size());
            for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
                v.push_back(vertex(64 * (x + dx), 64 * (y + dy), 0));
            tris.push_back({first, first + 1, first + 2});
            tris.push_back({first, first + 2, first + 3});
        }
    const std::vector<listgroup> groups = joinstrips(v, tris);
    std::size_t vertices = 0;
    EXPECT_EQ(drawn(groups, vertices), given(v, tris));
    EXPECT_GE(groupsof(groups, 3), 1u);
    EXPECT_LT(vertices, v.size());
}

// A cone's triangles around its tip share edges but no two lie flat: triangle strips.
TEST(joinstrips, conebecomestrianglestrips)
{
    std::vector<listvertex> v{vertex(0, 0, 4096)};
    std::vector<std::array<std::uint32_t, 3>> tris;
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        v.push_back(vertex(std::int32_t(4096 * std::cos(a)), std::int32_t(4096 * std::sin(a)), 0));
    }
    for (int i = 0; i < n; ++i)
        tris.push_back({0, std::uint32_t(1 + i), std::uint32_t(1 + (i + 1) % n)});
    const std::vector<listgroup> groups = joinstrips(v, tris);
    std::size_t vertices = 0;
    EXPECT_EQ(drawn(groups, vertices), given(v, tris));
    EXPECT_EQ(groupsof(groups, 1) + groupsof(groups, 3), 0u);
    EXPECT_GE(groupsof(groups, 2), 1u);
    EXPECT_LT(vertices, 3u * tris.size());
}

// Pairs that a quad would draw otherwise than their triangles, or that share no corner in every
// field, stay triangles.
TEST(joinstrips, onlyflatconvexpairs)
{
    struct paircase {
        const char* name;
        std::vector<listvertex> v; // a b c d: the triangles a b c and a c d
    };
    const paircase cases[] = {
        {"folded", {vertex(0, 0, 0), vertex(64, 0, 0), vertex(64, 64, 0), vertex(0, 64, 64)}},
        {"concave", {vertex(0, 0, 0), vertex(64, 0, 0), vertex(64, 64, 0), vertex(60, 8, 0)}},
        {"a seam in the texture coordinates",
         {vertex(0, 0, 0), vertex(64, 0, 0), vertex(64, 64, 0, 16), vertex(0, 64, 0)}},
    };
    for (const paircase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<listvertex> v = c.v;
        std::vector<std::array<std::uint32_t, 3>> tris{{0, 1, 2}, {0, 2, 3}};
        if (std::string(c.name).starts_with("a seam")) {
            v.push_back(vertex(64, 64, 0)); // the second triangle's corner without the seam
            tris[1] = {0, 4, 3};
        }
        const std::vector<listgroup> groups = joinstrips(v, tris);
        std::size_t vertices = 0;
        EXPECT_EQ(drawn(groups, vertices), given(v, tris));
        EXPECT_EQ(groupsof(groups, 1) + groupsof(groups, 3), 0u);
    }
}
