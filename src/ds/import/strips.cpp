// Corners welded, neighbours found by their shared directed edges, quads paired greedily and
// chained along their outer edges, the rest chained into triangle strips.
#include "ds/import/strips.h"

#include <functional>
#include <unordered_map>

#include <glm/glm.hpp>

namespace tavrik::ds
{

namespace
{

using tri = std::array<std::uint32_t, 3>;
using quad = std::array<std::uint32_t, 4>; // a b c d: the triangles a b c and a c d

std::uint64_t edge(std::uint32_t a, std::uint32_t b)
{
    return std::uint64_t(a) << 32 | b;
}

struct vertexhash {
    std::size_t operator()(const listvertex& v) const
    {
        std::size_t h = std::hash<int>()(v.matrix) ^ std::hash<int>()(v.colour) * 31;
        for (std::int32_t c : v.position)
            h = h * 1000003 ^ std::hash<std::int32_t>()(c);
        for (std::int32_t c : v.normal)
            h = h * 1000003 ^ std::hash<std::int32_t>()(c);
        for (std::int32_t c : v.texcoord)
            h = h * 1000003 ^ std::hash<std::int32_t>()(c);
        return h;
    }
};

// What a trial chain has taken so far, on top of what is taken for good: a mark of its own
// epoch, so that trying a chain costs only its length.
struct marks {
    std::vector<bool> used;
    std::vector<std::uint32_t> stamp;
    std::uint32_t epoch = 1;
    explicit marks(std::size_t n) : used(n), stamp(n) {}
    void trial()
    {
        ++epoch;
    }
    bool seen(std::size_t i) const
    {
        return used[i] || stamp[i] == epoch;
    }
    void take(std::size_t i, bool forgood)
    {
        stamp[i] = epoch;
        if (forgood) used[i] = true;
    }
};

struct mesh {
    std::vector<listvertex> corners;
    std::vector<glm::dvec3> where; // per corner, for the shape of quads
    std::vector<tri> tris;
    std::unordered_map<std::uint64_t, std::uint32_t> owner; // directed edge to its triangle

    glm::dvec3 at(std::uint32_t i) const
    {
        return where[i];
    }
    // The triangle with the directed edge a→b that `m` has not taken; -1: none.
    long with(std::uint32_t a, std::uint32_t b, const marks& m) const
    {
        auto it = owner.find(edge(a, b));
        return it == owner.end() || m.seen(it->second) ? -1 : long(it->second);
    }
};

// The triangle begun at its corner `a`, its turn kept.
tri turned(const tri& t, std::uint32_t a)
{
    for (int k = 0; k < 3; ++k)
        if (t[std::size_t(k)] == a)
            return {t[std::size_t(k)], t[std::size_t((k + 1) % 3)], t[std::size_t((k + 2) % 3)]};
    return t;
}

// The four corners in one plane, each turning the same way.
bool flatconvex(const mesh& m, const quad& q)
{
    const glm::dvec3 p[4] = {m.at(q[0]), m.at(q[1]), m.at(q[2]), m.at(q[3])};
    const glm::dvec3 n1 = glm::cross(p[1] - p[0], p[2] - p[0]);
    const glm::dvec3 n2 = glm::cross(p[2] - p[0], p[3] - p[0]);
    const double l1 = glm::length(n1), l2 = glm::length(n2);
    if (!(l1 > 0 && l2 > 0) || glm::dot(n1, n2) < 0.9998 * l1 * l2) return false;
    const glm::dvec3 n = n1 + n2;
    for (int i = 0; i < 4; ++i) {
        const glm::dvec3 e1 = p[(i + 1) % 4] - p[i], e2 = p[(i + 2) % 4] - p[(i + 1) % 4];
        if (glm::dot(glm::cross(e1, e2), n) <= 0) return false;
    }
    return true;
}

// Each triangle paired with a neighbour into a quad where it can, the first that fits.
std::vector<quad> pairquads(const mesh& m, marks& used)
{
    std::vector<quad> quads;
    for (std::uint32_t t = 0; t < m.tris.size(); ++t) {
        if (used.seen(t)) continue;
        for (int k = 0; k < 3; ++k) {
            // the shared edge as c→a of this triangle: a = its end, b the corner after a
            const std::uint32_t c = m.tris[t][std::size_t(k)],
                                a = m.tris[t][std::size_t((k + 1) % 3)];
            const std::uint32_t b = m.tris[t][std::size_t((k + 2) % 3)];
            const long u = m.with(a, c, used);
            if (u < 0 || std::uint32_t(u) == t) continue;
            const std::uint32_t d = turned(m.tris[std::size_t(u)], a)[2];
            const quad q{a, b, c, d};
            if (d == b || !flatconvex(m, q)) continue;
            used.take(t, true);
            used.take(std::size_t(u), true);
            quads.push_back(q);
            break;
        }
    }
    return quads;
}

// Quads chained along their edges a→b and c→d: quad k of a strip is v2k v2k+1 v2k+3 v2k+2.
void quadstrips(const std::vector<quad>& quads, std::vector<listgroup>& strips,
                std::vector<quad>& single, const mesh& m)
{
    // each outer edge, as the first edge of the quad turned to begin with it
    std::unordered_map<std::uint64_t, std::pair<std::uint32_t, bool>> first;
    for (std::uint32_t i = 0; i < quads.size(); ++i) {
        const quad& q = quads[i];
        first.emplace(edge(q[0], q[1]), std::pair{i, false});
        first.emplace(edge(q[2], q[3]), std::pair{i, true});
    }
    marks used(quads.size());
    auto labelled = [&](std::uint32_t i, bool other) {
        const quad& q = quads[i];
        return other ? quad{q[2], q[3], q[0], q[1]} : q;
    };
    // the length of the chain from quad i turned as `other` says; with `out`, taken for good
    auto chain = [&](std::uint32_t i, bool other, std::vector<std::uint32_t>* out) {
        used.trial();
        used.take(i, out != nullptr);
        quad q = labelled(i, other);
        if (out) *out = {q[0], q[1], q[3], q[2]};
        std::size_t n = 1;
        for (;;) {
            auto it = first.find(edge(q[3], q[2]));
            if (it == first.end() || used.seen(it->second.first)) break;
            used.take(it->second.first, out != nullptr);
            q = labelled(it->second.first, it->second.second);
            if (out) {
                out->push_back(q[3]);
                out->push_back(q[2]);
            }
            ++n;
        }
        return n;
    };
    for (std::uint32_t i = 0; i < quads.size(); ++i) {
        if (used.used[i]) continue;
        const bool other = chain(i, true, nullptr) > chain(i, false, nullptr);
        std::vector<std::uint32_t> order;
        if (chain(i, other, &order) == 1) {
            single.push_back(quads[i]);
            continue;
        }
        listgroup g{3, {}};
        for (std::uint32_t v : order)
            g.vertices.push_back(m.corners[v]);
        strips.push_back(std::move(g));
    }
}

// The strip of the triangles from `t` on, begun with its corner `start`: triangle k of a
// strip is v_k v_k+1 v_k+2 for even k and v_k+1 v_k v_k+2 for odd ones.
std::vector<std::uint32_t> trianglestrip(const mesh& m, std::uint32_t t, std::uint32_t start,
                                         marks& used, bool forgood)
{
    used.trial();
    used.take(t, forgood);
    const tri f = turned(m.tris[t], start);
    std::vector<std::uint32_t> s{f[0], f[1], f[2]};
    for (;;) {
        const std::size_t k = s.size() - 2; // the next triangle's number
        const std::uint32_t p = s[k], q = s[k + 1];
        const long u = k % 2 == 0 ? m.with(p, q, used) : m.with(q, p, used);
        if (u < 0) break;
        used.take(std::size_t(u), forgood);
        s.push_back(turned(m.tris[std::size_t(u)], k % 2 == 0 ? p : q)[2]);
    }
    return s;
}

} // namespace

std::vector<listgroup> joinstrips(std::span<const listvertex> vertices,
                                  std::span<const std::array<std::uint32_t, 3>> triangles,
                                  std::span<const glm::dvec3> at)
{
    mesh m;
    std::unordered_map<listvertex, std::uint32_t, vertexhash> ids;
    std::vector<std::uint32_t> idof(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        auto [it, fresh] = ids.try_emplace(vertices[i], std::uint32_t(m.corners.size()));
        if (fresh) {
            m.corners.push_back(vertices[i]);
            const auto& p = vertices[i].position;
            m.where.push_back(i < at.size() ? at[i] : glm::dvec3(p[0], p[1], p[2]));
        }
        idof[i] = it->second;
    }
    for (const auto& t : triangles) {
        if (t[0] >= vertices.size() || t[1] >= vertices.size() || t[2] >= vertices.size()) continue;
        m.tris.push_back({idof[t[0]], idof[t[1]], idof[t[2]]});
        const tri& w = m.tris.back();
        for (int k = 0; k < 3; ++k)
            m.owner.emplace(edge(w[std::size_t(k)], w[std::size_t((k + 1) % 3)]),
                            std::uint32_t(m.tris.size() - 1));
    }
    marks used(m.tris.size());
    std::vector<listgroup> out;
    std::vector<quad> single;
    quadstrips(pairquads(m, used), out, single, m);
    listgroup trilist{0, {}};
    for (std::uint32_t t = 0; t < m.tris.size(); ++t) {
        if (used.used[t]) continue;
        std::uint32_t best = m.tris[t][0];
        std::size_t longest = 0;
        for (std::uint32_t c : m.tris[t]) {
            const std::size_t n = trianglestrip(m, t, c, used, false).size();
            if (n > longest) {
                longest = n;
                best = c;
            }
        }
        const std::vector<std::uint32_t> s = trianglestrip(m, t, best, used, true);
        listgroup& g = s.size() > 3 ? out.emplace_back(listgroup{2, {}}) : trilist;
        for (std::uint32_t v : s)
            g.vertices.push_back(m.corners[v]);
    }
    if (!single.empty()) {
        listgroup quads{1, {}};
        for (const quad& q : single)
            for (std::uint32_t v : q)
                quads.vertices.push_back(m.corners[v]);
        out.push_back(std::move(quads));
    }
    if (!trilist.vertices.empty()) out.push_back(std::move(trilist));
    return out;
}

} // namespace tavrik::ds
