// Node transforms from the stream's world matrices: parents without cycles, each local matrix
// decomposed, and an extra node for a transform that one T · R · S cannot hold.
#include "export/nodes.h"

#include <cfloat>
#include <cmath>

#include "export/names.h"

namespace
{

// The scene's parents with every cycle cut (a damaged stream can name them in a ring).
std::vector<int> parentsof(const scenemodel& m)
{
    const int n = static_cast<int>(m.nodes.size());
    std::vector<int> parent(m.nodes.size(), -1);
    for (int i = 0; i < n; ++i) {
        const int p = m.nodes[static_cast<std::size_t>(i)].parent;
        if (p >= 0 && p < n && p != i) parent[static_cast<std::size_t>(i)] = p;
    }
    for (int i = 0; i < n; ++i) {
        int p = parent[static_cast<std::size_t>(i)];
        for (int steps = 0; p >= 0 && p != i && steps < n; ++steps)
            p = parent[static_cast<std::size_t>(p)];
        if (p == i) parent[static_cast<std::size_t>(i)] = -1;
    }
    return parent;
}

// `scale` multiplies the translation when it is written.
bool representable(const trs& t, float scale)
{
    for (int c = 0; c < 3; ++c)
        for (double v : {t.translation[c] * scale, t.scale[c]})
            if (!std::isfinite(v) || std::abs(v) > FLT_MAX / 2) return false;
    return true;
}

bool finite(const glm::dmat4& m)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

// How one scene node is held: one transform, or an extra node above it.
struct placement {
    bool split = false;
    bool compensation = false; // the extra node holds the translation and the parent's
                               // inverse scale
    trs upper, lower;          // upper is used only when split
};

placement place(const scenemodel& m, int i, const glm::dmat4& local)
{
    const scenenode& n = m.nodes[static_cast<std::size_t>(i)];
    int mirror = 0;
    for (int c = 2; c >= 0; --c)
        if (n.rest.scale[c] < 0) mirror = c;
    placement p;
    p.lower = nearesttrs(local, mirror);
    if (trserror(local, p.lower) <= shearlimit) return p;
    p.split = true;
    if (n.compensate && n.parent >= 0) {
        // local = T · S_parent⁻¹ · R · S: the extra node holds T · S_parent⁻¹
        const glm::vec3 s = m.nodes[static_cast<std::size_t>(n.parent)].rest.scale;
        glm::dvec3 undo; // what the stream divided by: zero scales are left alone
        for (int c = 0; c < 3; ++c)
            undo[c] = s[c] != 0 ? s[c] : 1.0;
        glm::dmat4 rest(1.0);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                rest[c][r] = local[c][r] * undo[r];
        p.upper.scale = 1.0 / undo;
        p.upper.translation = glm::dvec3(local[3]);
        const trs lower = nearesttrs(rest, mirror);
        if (trserror(rest, lower) <= shearlimit) {
            p.compensation = true;
            p.lower = lower;
            return p;
        }
    }
    splittrs(local, p.upper, p.lower);
    return p;
}

} // namespace

nodemap mapnodes(gltfbuild& b, const scenemodel& m)
{
    const std::size_t n = m.nodes.size();
    const std::vector<int> parent = parentsof(m);
    std::vector<std::vector<int>> children(n);
    std::vector<int> order; // parents before children
    for (std::size_t i = 0; i < n; ++i)
        if (parent[i] < 0)
            order.push_back(static_cast<int>(i));
        else
            children[static_cast<std::size_t>(parent[i])].push_back(static_cast<int>(i));
    for (std::size_t k = 0; k < order.size(); ++k)
        for (int c : children[static_cast<std::size_t>(order[k])])
            order.push_back(c);

    // the transforms, each from the world its glTF parent ends up with
    std::vector<placement> placed(n);
    std::vector<glm::dmat4> world(n, glm::dmat4(1.0)), upperworld(n, glm::dmat4(1.0));
    std::vector<int> above(n, -1); // the scene node whose glTF node is the parent; -1: the root
    for (int i : order) {
        const std::size_t k = static_cast<std::size_t>(i);
        // a parent whose world flattens space cannot give a local matrix: the next one up can
        int p = parent[k];
        std::optional<glm::dmat4> inv;
        while (p >= 0 && !(inv = affineinverse(world[static_cast<std::size_t>(p)])))
            p = above[static_cast<std::size_t>(p)];
        above[k] = p;
        const glm::dmat4 from = p >= 0 ? world[static_cast<std::size_t>(p)] : glm::dmat4(1.0);
        const glm::dmat4 ds(m.nodes[k].world);
        const glm::dmat4 local = p >= 0 ? *inv * ds : ds;
        placement& pl = placed[k];
        if (finite(local)) pl = place(m, i, local);
        if (!representable(pl.upper, b.scale) || !representable(pl.lower, b.scale))
            pl = placement{};
        upperworld[k] = pl.split ? from * matrixof(pl.upper) : from;
        world[k] = upperworld[k] * matrixof(pl.lower);
    }

    nodemap map;
    map.root = addnode(b, -1, utf8name(m.name));
    map.node.assign(n, -1);
    map.upper.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string name = utf8name(m.nodes[i].name);
        if (placed[i].split) {
            map.upper[i] =
                addnode(b, -1, name + (placed[i].compensation ? " (parent scale)" : " (shear)"));
            gltfnode& u = b.nodes[static_cast<std::size_t>(map.upper[i])];
            u.transform = placed[i].upper;
            u.world = upperworld[i];
        }
        map.node[i] = addnode(b, -1, name);
        gltfnode& g = b.nodes[static_cast<std::size_t>(map.node[i])];
        g.transform = placed[i].lower;
        g.world = world[i];
        if (map.upper[i] >= 0)
            b.nodes[static_cast<std::size_t>(map.upper[i])].children.push_back(map.node[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const int p = above[i];
        const int top = map.upper[i] >= 0 ? map.upper[i] : map.node[i];
        const int to = p >= 0 ? map.node[static_cast<std::size_t>(p)] : map.root;
        b.nodes[static_cast<std::size_t>(to)].children.push_back(top);
    }
    return map;
}
