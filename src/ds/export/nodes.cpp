// Node transforms from the stream's world matrices: parents without cycles, each local matrix
// decomposed, and an extra node for a transform that one T · R · S cannot hold.
#include "ds/export/nodes.h"

#include <cfloat>
#include <cmath>

#include "ds/export/extras.h"
#include "ds/export/names.h"
#include "ds/scene/stream.h"

namespace tavrik::ds
{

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

bool split(nodeform f)
{
    return f != nodeform::single;
}

// How one scene node is held at rest or at a frame.
struct placement {
    nodeform form = nodeform::single;
    trs upper, lower; // upper is used only by the split forms
};

// `local`, node i's matrix in `pose`, in `form`; with `raise`, in the first form from `form` on
// that holds it within the shear limit.
placement place(const scenemodel& m, int i, const glm::dmat4& local,
                std::span<const nodetransform> pose, nodeform form, bool raise)
{
    const scenenode& n = m.nodes[static_cast<std::size_t>(i)];
    int mirror = 0;
    for (int c = 2; c >= 0; --c)
        if (pose[static_cast<std::size_t>(i)].scale[c] < 0) mirror = c;
    placement p{form, {}, {}};
    if (form == nodeform::single) {
        p.lower = nearesttrs(local, mirror);
        if (!raise || trserror(local, p.lower) <= shearlimit) return p;
        p.form = nodeform::compensation;
    }
    if (p.form == nodeform::compensation && n.compensate && n.parent >= 0) {
        // local = T · S_parent⁻¹ · R · S: the extra node holds T · S_parent⁻¹
        const glm::vec3 s = pose[static_cast<std::size_t>(n.parent)].scale;
        glm::dvec3 undo; // what the stream divided by: zero scales are left alone
        for (int c = 0; c < 3; ++c)
            undo[c] = s[c] != 0 ? s[c] : 1.0;
        glm::dmat4 rest(1.0);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                rest[c][r] = local[c][r] * undo[r];
        p.upper.scale = 1.0 / undo;
        p.upper.translation = glm::dvec3(local[3]);
        p.lower = nearesttrs(rest, mirror);
        if (!raise || trserror(rest, p.lower) <= shearlimit) return p;
    }
    p.form = nodeform::shear;
    splittrs(local, p.upper, p.lower);
    return p;
}

// The rest pose's placements, in at least the forms `least`, each from the world its glTF
// parent ends up with.
struct layout {
    std::vector<placement> placed;
    std::vector<glm::dmat4> world, upperworld; // of each node's glTF node and its extra node
    std::vector<int> above;
};

layout restlayout(const gltfbuild& b, const scenemodel& m, const std::vector<int>& parent,
                  const std::vector<int>& order, const std::vector<nodeform>& least)
{
    const std::size_t n = m.nodes.size();
    const std::vector<nodetransform> pose = restpose(m);
    layout l{std::vector<placement>(n), std::vector<glm::dmat4>(n, glm::dmat4(1.0)),
             std::vector<glm::dmat4>(n, glm::dmat4(1.0)), std::vector<int>(n, -1)};
    for (int i : order) {
        const std::size_t k = static_cast<std::size_t>(i);
        // a parent whose world flattens space cannot give a local matrix: the next one up can
        int p = parent[k];
        std::optional<glm::dmat4> inv;
        while (p >= 0 && !(inv = affineinverse(l.world[static_cast<std::size_t>(p)])))
            p = l.above[static_cast<std::size_t>(p)];
        l.above[k] = p;
        const glm::dmat4 from = p >= 0 ? l.world[static_cast<std::size_t>(p)] : glm::dmat4(1.0);
        const glm::dmat4 ds(m.nodes[k].world);
        const glm::dmat4 local = p >= 0 ? *inv * ds : ds;
        // a transform that does not fit in float: the identity, in the least form
        placement& pl = l.placed[k];
        pl.form = least[k];
        if (finite(local)) pl = place(m, i, local, pose, least[k], true);
        if (!representable(pl.upper, b.scale) || !representable(pl.lower, b.scale))
            pl = placement{least[k], {}, {}};
        l.upperworld[k] = split(pl.form) ? from * matrixof(pl.upper) : from;
        l.world[k] = l.upperworld[k] * matrixof(pl.lower);
    }
    return l;
}

} // namespace

nodemap mapnodes(gltfbuild& b, const scenemodel& m, const std::vector<const framepose*>& frames)
{
    const std::size_t n = m.nodes.size();
    const std::vector<int> parent = parentsof(m);
    std::vector<std::vector<int>> children(n);
    nodemap map;
    for (std::size_t i = 0; i < n; ++i)
        if (parent[i] < 0)
            map.order.push_back(static_cast<int>(i));
        else
            children[static_cast<std::size_t>(parent[i])].push_back(static_cast<int>(i));
    for (std::size_t k = 0; k < map.order.size(); ++k)
        for (int c : children[static_cast<std::size_t>(map.order[k])])
            map.order.push_back(c);

    layout l = restlayout(b, m, parent, map.order, std::vector<nodeform>(n, nodeform::single));
    // a node whose transform has shear at some frame is split at rest too
    std::vector<nodeform> least(n);
    for (std::size_t k = 0; k < n; ++k)
        least[k] = l.placed[k].form;
    for (const framepose* f : frames)
        for (std::size_t k = 0; k < n; ++k) {
            const int p = l.above[k];
            const std::optional<glm::dmat4> inv =
                p >= 0 ? affineinverse(glm::dmat4(f->worlds[static_cast<std::size_t>(p)]))
                       : glm::dmat4(1.0);
            if (!inv) continue;
            const glm::dmat4 local = *inv * glm::dmat4(f->worlds[k]);
            if (finite(local))
                least[k] = place(m, static_cast<int>(k), local, f->pose, least[k], true).form;
        }
    for (std::size_t k = 0; k < n; ++k)
        if (least[k] != l.placed[k].form) {
            l = restlayout(b, m, parent, map.order, least);
            break;
        }

    map.root = addnode(b, -1, utf8name(m.name));
    b.nodes[static_cast<std::size_t>(map.root)].extras = extras::part("model", -1);
    map.node.assign(n, -1);
    map.upper.assign(n, -1);
    map.form.assign(n, nodeform::single);
    map.above = l.above;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string name = utf8name(m.nodes[i].name);
        const placement& pl = l.placed[i];
        map.form[i] = pl.form;
        if (split(pl.form)) {
            map.upper[i] = addnode(
                b, -1, name + (pl.form == nodeform::compensation ? " (parent scale)" : " (shear)"));
            gltfnode& u = b.nodes[static_cast<std::size_t>(map.upper[i])];
            u.transform = pl.upper;
            u.world = l.upperworld[i];
            u.extras = extras::part("upper", static_cast<int>(i));
        }
        map.node[i] = addnode(b, -1, name);
        gltfnode& g = b.nodes[static_cast<std::size_t>(map.node[i])];
        g.transform = pl.lower;
        g.world = l.world[i];
        g.extras = extras::node(m, i);
        if (map.upper[i] >= 0)
            b.nodes[static_cast<std::size_t>(map.upper[i])].children.push_back(map.node[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const int p = map.above[i];
        const int top = map.upper[i] >= 0 ? map.upper[i] : map.node[i];
        const int to = p >= 0 ? map.node[static_cast<std::size_t>(p)] : map.root;
        b.nodes[static_cast<std::size_t>(to)].children.push_back(top);
    }
    return map;
}

std::vector<nodetrs> posenodes(const gltfbuild& b, const scenemodel& m, const nodemap& map,
                               const framepose& frame)
{
    const std::size_t n = m.nodes.size();
    std::vector<nodetrs> out(n);
    std::vector<glm::dmat4> world(n, glm::dmat4(1.0));
    for (int i : map.order) {
        const std::size_t k = static_cast<std::size_t>(i);
        const int p = map.above[k];
        const glm::dmat4 from = p >= 0 ? world[static_cast<std::size_t>(p)] : glm::dmat4(1.0);
        const std::optional<glm::dmat4> inv = affineinverse(from);
        const scenenode& sn = m.nodes[k];
        // under a parent that this frame flattens, the node's own transform stands in
        const glm::dmat4 local =
            inv ? *inv * glm::dmat4(frame.worlds[k])
                : glm::dmat4(localmatrix(
                      frame.pose[k], sn.compensate
                                         ? &frame.pose[static_cast<std::size_t>(sn.parent)].scale
                                         : nullptr));
        nodetrs& t = out[k];
        t.lower = b.nodes[static_cast<std::size_t>(map.node[k])].transform;
        if (map.upper[k] >= 0) t.upper = b.nodes[static_cast<std::size_t>(map.upper[k])].transform;
        if (finite(local)) {
            const placement pl = place(m, i, local, frame.pose, map.form[k], false);
            if (representable(pl.upper, b.scale) && representable(pl.lower, b.scale)) {
                t.upper = pl.upper;
                t.lower = pl.lower;
            }
        }
        world[k] = split(map.form[k]) ? from * matrixof(t.upper) * matrixof(t.lower)
                                      : from * matrixof(t.lower);
    }
    return out;
}

} // namespace tavrik::ds
