// The scene's nodes walked from its top, each classed by its extras, the DS hierarchy hung
// from one root, and each DS node's record: the extras' one where it still holds, else the
// nearest translation, rotation and scale of its glTF world under its parent's DS world.
#include "ds/import/gltfnodes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <glm/gtc/quaternion.hpp>

#include "ds/anim/rotation.h"
#include "ds/export/decompose.h"
#include "ds/import/dictionary.h"
#include "ds/import/gltfread.h"
#include "ds/import/namer.h"
#include "ds/import/noderecord.h"
#include "ds/import/writejoint.h"
#include "ds/scene/stream.h"

namespace tavrik::ds
{

namespace
{

using json = nlohmann::json;

// The tolerance is absolute, 1e-9 on each of the sixteen elements, so only a transform that moves
// nothing passes, not one that is merely small.
bool identity(const glm::dmat4& m)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(m[c][r] - (c == r ? 1.0 : 0.0)) > 1e-9) return false;
    return true;
}

// The extras' record of a node, when its three arrays are whole and in range.
std::optional<noderecord> extrasrecord(const json& e)
{
    // Checks presence, length, integer type and range before each number is stored. A failure can
    // leave `out` partly written, which does no harm because the record is then dropped whole.
    // Null extras contain no key and so fail at the first test.
    auto ints = [&](const char* key, std::size_t n, std::int64_t low, std::int64_t high,
                    auto& out) {
        if (!e.contains(key) || !e[key].is_array() || e[key].size() != n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!e[key][i].is_number_integer()) return false;
            const std::int64_t v = e[key][i].get<std::int64_t>();
            // Compared at 64 bits before the narrowing below: a rotation entry of 32768 is refused
            // here instead of wrapping to -32768.
            if (v < low || v > high) return false;
            out[i] = static_cast<std::remove_reference_t<decltype(out[0])>>(v);
        }
        return true;
    };
    noderecord n;
    if (!ints("translation", 3, INT32_MIN, INT32_MAX, n.translation) ||
        !ints("rotation", 9, INT16_MIN, INT16_MAX, n.rotation) ||
        !ints("scale", 3, INT32_MIN, INT32_MAX, n.scale))
        return std::nullopt;
    return n;
}

// The local matrix as the stored record decodes, not as the glTF gave it. `parent` is passed only
// under segment scale compensation, and its scale then goes into the matrix; `basis`, when
// present, replaces the record's own rotation.
glm::dmat4 localdouble(const noderecord& n, const noderecord* parent,
                       const std::optional<std::array<std::uint16_t, 5>>& basis = std::nullopt)
{
    glm::vec3 ps;
    if (parent) ps = transformof(*parent).scale;
    nodetransform t = transformof(n);
    if (basis) t.rotation = basisrotation(*basis);
    return glm::dmat4(localmatrix(t, parent ? &ps : nullptr));
}

// The tolerance grows with the largest element of `a`, and is never below 1e-3: with a translation
// of 50 in `a`, elements may differ by 0.05. The fourth row is left out, as it is constant in an
// affine matrix.
bool near(const glm::dmat4& a, const glm::dmat4& b)
{
    double size = 1;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            size = std::max(size, std::abs(a[c][r]));
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            if (std::abs(a[c][r] - b[c][r]) > 1e-3 * size) return false;
    return true;
}

} // namespace

// A negative `k` has to be refused, since nodes without an extras index hold -1 in `fromextras`
// and would match it.
int scenenodes::ofextras(int k) const
{
    for (std::size_t d = 0; d < fromextras.size(); ++d)
        if (k >= 0 && fromextras[d] == k) return int(d);
    return -1;
}

std::string dsname(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = std::uint8_t(utf8[i]);
        if (c < 0x80) {
            out += char(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (std::uint8_t(utf8[i + 1]) & 0xC0) == 0x80) {
            // The lead byte gives the top two bits and the next byte the lower six: C3 A9 becomes
            // C0 | 29 = E9.
            out += char((c & 3) << 6 | (std::uint8_t(utf8[i + 1]) & 0x3F));
            ++i;
        } else {
            return utf8; // a character past Latin-1: the UTF-8 bytes themselves
        }
    }
    return out;
}

// A full 16-element matrix wins over the separate translation, rotation and scale; parts that are
// absent keep the defaults of `trs`.
glm::dmat4 localof(const tinygltf::Node& n)
{
    if (n.matrix.size() == 16) {
        glm::dmat4 m;
        // Both glTF and glm store columns first, so element 4 * c + r is row r of column c and the
        // translation sits at 12 to 14.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                m[c][r] = n.matrix[std::size_t(4 * c + r)];
        return m;
    }
    trs t;
    if (n.translation.size() == 3)
        t.translation = glm::dvec3(n.translation[0], n.translation[1], n.translation[2]);
    // glTF stores a quaternion as x, y, z, w, while this constructor takes w first. It is
    // normalised because matrixof is to get a pure rotation, with no scale hidden in it.
    if (n.rotation.size() == 4)
        t.rotation =
            glm::normalize(glm::dquat(n.rotation[3], n.rotation[0], n.rotation[1], n.rotation[2]));
    if (n.scale.size() == 3) t.scale = glm::dvec3(n.scale[0], n.scale[1], n.scale[2]);
    return matrixof(t);
}

// Has one entry for each glTF node, in the scene or not, so that a pose is indexed like g.nodes.
gltfpose restpose(const tinygltf::Model& g)
{
    gltfpose out;
    for (const tinygltf::Node& n : g.nodes) {
        trs t;
        if (n.matrix.size() == 16) {
            // A matrix is reduced to its nearest translation, rotation and scale, so a shear that
            // localof keeps is lost here.
            t = nearesttrs(localof(n));
        } else {
            if (n.translation.size() == 3)
                t.translation = glm::dvec3(n.translation[0], n.translation[1], n.translation[2]);
            if (n.rotation.size() == 4)
                t.rotation = glm::normalize(
                    glm::dquat(n.rotation[3], n.rotation[0], n.rotation[1], n.rotation[2]));
            if (n.scale.size() == 3) t.scale = glm::dvec3(n.scale[0], n.scale[1], n.scale[2]);
        }
        out.push_back(t);
    }
    return out;
}

// Relies on `order` listing parents first, so that out[p] is final when a child reads it. Nodes
// outside the scene keep the identity. It reads only `order`, `gparent` and `extras`, which
// readnodes must have filled before calling it.
std::vector<glm::dmat4> shapes(const scenenodes& s, const gltfpose& pose)
{
    std::vector<glm::dmat4> out(pose.size(), glm::dmat4(1.0));
    for (int i : s.order) {
        const int p = s.gparent[std::size_t(i)];
        const glm::dmat4 above = p >= 0 ? out[std::size_t(p)] : glm::dmat4(1.0);
        out[std::size_t(i)] = extrastext(s.extras[std::size_t(i)], "part") == "visibility"
                                  ? above
                                  : above * matrixof(pose[std::size_t(i)]);
    }
    return out;
}

// Goes down `dsorder`, so a parent's rounded record and world are finished before its children are
// solved against them. The parent, name, billboard and compensation of each node come from
// `s.nodes`; only the transform is worked out here.
core::result<posed> posenodes(const scenenodes& s, const gltfpose& pose,
                              std::vector<core::diagnostic>* notes, poseof kind)
{
    const bool rest = kind == poseof::rest;
    const std::vector<glm::dmat4> world = shapes(s, pose);
    posed out{s.nodes, std::vector<glm::dmat4>(s.nodes.size(), glm::dmat4(1.0)),
              std::vector<std::optional<std::array<std::uint16_t, 5>>>(s.nodes.size())};
    for (int d : s.dsorder) {
        noderecord& r = out.nodes[std::size_t(d)];
        const int gi = s.gltfnode[std::size_t(d)];
        if (gi < 0) continue; // the model's own: the identity
        const json& e = s.extras[std::size_t(gi)];
        const glm::dmat4 from = r.parent >= 0 ? out.world[std::size_t(r.parent)] : glm::dmat4(1.0);
        // Indexing the parent is valid because readnodes sets `compensate` only on a node that has
        // one.
        const noderecord* pr = r.compensate ? &out.nodes[std::size_t(r.parent)] : nullptr;
        // its world under the parent's DS world, so that the rounding above it is made up for;
        // under a parent that flattens space, its own transform
        const std::optional<glm::dmat4> unfrom = affineinverse(from);
        // If an unturned, unscaled parent was rounded to x = 1.0002 and the child belongs at x =
        // 3, the child's local x becomes 1.9998 and its world is right again.
        const glm::dmat4 local =
            unfrom ? *unfrom * world[std::size_t(gi)] : matrixof(pose[std::size_t(gi)]);
        std::optional<noderecord> kept = rest ? extrasrecord(e) : std::nullopt;
        // a billboard's world at rest has its rotation dropped: only the record gives it back
        if (kept &&
            (r.board != billboard::none || !unfrom || near(localdouble(*kept, pr), local))) {
            // Only these three are copied: the extras' record holds no parent, name or flags, and
            // those of `r` must stay.
            r.translation = kept->translation;
            r.rotation = kept->rotation;
            r.scale = kept->scale;
        } else {
            glm::dmat4 m = local;
            glm::dvec3 ps(1.0); // the parent's scale, which segment scale compensation undoes
            if (pr) ps = glm::dvec3(transformof(*pr).scale);
            // Multiplying each row by the parent's scale cancels the inverse on its left: with a
            // parent scale of 2, an entry of 0.5 becomes 1. The translation column is left alone,
            // as T stands outside that inverse.
            for (int c = 0; c < 3; ++c) // local = T · S_parent⁻¹ · R · S
                for (int row = 0; row < 3; ++row)
                    m[c][row] *= ps[row];
            const trs t = nearesttrs(m);
            // Measured on `m`, after the parent's scale is undone, so that compensation itself is
            // not reported as shear.
            if (notes && trserror(m, t) > 1e-3)
                notes->push_back(core::warning("node '" + r.name +
                                               "': its transform shears, which a DS node cannot: "
                                               "it takes the nearest rotation and scale"));
            // a scale within rounding of the glTF node's own or of one is that: the worlds it
            // comes from are made of rotations stored in 1/4096 steps
            glm::dvec3 scale = t.scale;
            const glm::dmat3 nearest = glm::mat3_cast(t.rotation);
            glm::dmat3 rotation;
            for (int c = 0; c < 3; ++c) {
                // The value 1 is tried last and so wins where both are in reach. 1.0003 becomes 1;
                // for a glTF scale of 2 without compensation, 2.0008 becomes 2, as the margin
                // there is 0.001. The inner maximum keeps a small margin for a wanted scale of
                // zero.
                for (double want : {pose[std::size_t(gi)].scale[c] * ps[c], 1.0})
                    if (std::abs(scale[c] - want) <= 5e-4 * std::max(std::abs(want), 1e-3))
                        scale[c] = want;
                // Dividing by the scale as adjusted keeps rotation times scale equal to the column
                // of `m`. A zero scale leaves no direction to read, so the nearest rotation's
                // column stands in.
                rotation[c] = scale[c] != 0 ? glm::dvec3(m[c]) / scale[c] : nearest[c];
            }
            if (std::optional<std::string> why = quantise(r, glm::dvec3(m[3]), rotation, scale))
                return core::failure(*why);
            // This must follow quantise, since both tests look at the rotation it has just rounded
            // into `r`. Rest records never get a basis.
            if (!rest && !identityrotation(r) && !compressed(r)) {
                std::array<double, 6> rows; // stored row i is column i
                // k of 0 to 2 reads x, y and z of column 0, and 3 to 5 those of column 1.
                for (std::size_t k = 0; k < 6; ++k)
                    rows[k] = rotation[k / 3][k % 3];
                out.basis[std::size_t(d)] = basisrecord(rows);
            }
        }
        // Built from the rounded record rather than from `local`, so that the children see the
        // error and can make up for it.
        glm::dmat4 w = from * localdouble(r, pr, out.basis[std::size_t(d)]);
        // The world is turned to face an identity view, and children are solved under this turned
        // world, not under the one the glTF gives.
        if (r.board != billboard::none)
            w = glm::dmat4(
                facetheviewer(glm::mat4(w), glm::mat4(1.0f), r.board == billboard::yaxis));
        out.world[std::size_t(d)] = w;
    }
    return out;
}

// Works in a fixed order: walk the scene, sort out the export's parts, number the DS nodes, find
// their parents, add a root if needed, then owners and records. Each step reads the arrays of the
// ones before. A `scene` of 0 or more must be an index into g.scenes.
core::result<scenenodes> readnodes(const tinygltf::Model& g, int scene, const std::string& fallback)
{
    // Done before anything else, because a NaN makes every comparison false and would slip through
    // the tolerance tests.
    for (const tinygltf::Node& node : g.nodes)
        for (const std::vector<double>* v :
             {&node.matrix, &node.translation, &node.rotation, &node.scale})
            if (!std::all_of(v->begin(), v->end(), [](double x) { return std::isfinite(x); }))
                return core::failure("node '" + node.name + "' has a transform that is not finite");
    scenenodes s;
    const std::size_t n = g.nodes.size();
    s.world.assign(n, glm::dmat4(1.0));
    s.extras.assign(n, nullptr);
    s.dsnode.assign(n, -1);
    s.owner.assign(n, -1);
    std::vector<bool> child(n);
    // A child index out of range, or a node naming itself, marks nothing; so a node that lists
    // only itself can still be a root.
    for (std::size_t i = 0; i < n; ++i)
        for (int c : g.nodes[i].children)
            if (c >= 0 && std::size_t(c) < n && std::size_t(c) != i) child[std::size_t(c)] = true;
    std::vector<int> roots;
    if (scene >= 0) {
        roots = g.scenes[std::size_t(scene)].nodes;
        const json se = tavrikextras(g.scenes[std::size_t(scene)].extras_json_string);
        s.name = dsname(g.scenes[std::size_t(scene)].name);
        s.scalingrule = extrasint(se, "scalingrule", 0) == 1 ? 1 : 0;
        if (const int p = extrasint(se, "posscale", 0); p > 0) s.posscale = p;
    } else {
        for (std::size_t i = 0; i < n; ++i)
            if (!child[i]) roots.push_back(int(i));
    }
    // the walk: every node once, parents first, a node met again (or in a ring) left out
    std::vector<bool> seen(n);
    std::vector<int> parent(n, -1);
    for (int r : roots) {
        if (r < 0 || std::size_t(r) >= n || seen[std::size_t(r)]) continue;
        std::vector<int> stack{r};
        // Marked when pushed, not when popped, so a node listed under two parents enters the stack
        // once and keeps the first parent that reached it.
        seen[std::size_t(r)] = true;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            s.order.push_back(at);
            const tinygltf::Node& node = g.nodes[std::size_t(at)];
            s.world[std::size_t(at)] =
                (parent[std::size_t(at)] >= 0 ? s.world[std::size_t(parent[std::size_t(at)])]
                                              : glm::dmat4(1.0)) *
                localof(node);
            s.extras[std::size_t(at)] = tavrikextras(node.extras_json_string);
            // Pushed in reverse so that the first child is popped first: children 4 and 7 are
            // visited as 4, then 7.
            for (auto c = node.children.rbegin(); c != node.children.rend(); ++c)
                if (*c >= 0 && std::size_t(*c) < n && !seen[std::size_t(*c)]) {
                    seen[std::size_t(*c)] = true;
                    parent[std::size_t(*c)] = at;
                    stack.push_back(*c);
                }
        }
    }
    // the export's own nodes are no DS nodes; a lone top node that holds nothing is the model's
    const auto partof = [&](int i) { return extrastext(s.extras[std::size_t(i)], "part"); };
    // With null extras nothing says what this node is, so it is judged by its content. A joint of
    // a skin is kept as a DS node, as is one with a mesh or a transform. Marking it as a part is
    // what stops the steps below from giving it a DS node.
    if (s.order.size() > 0 && roots.size() == 1 && s.extras[std::size_t(s.order[0])].is_null()) {
        const int r = s.order[0];
        bool joint = false;
        for (const tinygltf::Skin& k : g.skins)
            joint = joint || std::find(k.joints.begin(), k.joints.end(), r) != k.joints.end();
        const tinygltf::Node& node = g.nodes[std::size_t(r)];
        if (node.mesh < 0 && node.skin < 0 && !joint && identity(s.world[std::size_t(r)]) &&
            !node.children.empty())
            s.extras[std::size_t(r)] = {{"part", "model"}, {"of", -1}};
    }
    std::string modelnode;
    // The first model part with a name wins over the scene's name; the fallback is used only when
    // both are empty.
    for (int i : s.order)
        if (partof(i) == "model" && modelnode.empty()) modelnode = g.nodes[std::size_t(i)].name;
    if (!modelnode.empty()) s.name = dsname(modelnode);
    if (s.name.empty()) s.name = fallback;

    // DS nodes: the extras' in their order, then the others in the walk's
    std::vector<std::pair<int, int>> known; // extras index, glTF node
    std::vector<int> fresh;
    // Each extras index is given out once. A second node with the same index, such as a copied
    // one, is treated as new.
    std::set<int> claimed;
    for (int i : s.order) {
        if (!partof(i).empty()) continue;
        const int k = extrasint(s.extras[std::size_t(i)], "node");
        if (k >= 0 && claimed.insert(k).second)
            known.push_back({k, i});
        else
            fresh.push_back(i);
    }
    // The extras' order is kept but gaps close up: indices 5, 2 and 9 become DS nodes 1, 0 and 2.
    // That is why `fromextras` must remember the old index.
    std::stable_sort(known.begin(), known.end());
    for (const auto& [k, i] : known) {
        s.dsnode[std::size_t(i)] = int(s.gltfnode.size());
        s.gltfnode.push_back(i);
        s.fromextras.push_back(k);
    }
    for (int i : fresh) {
        s.dsnode[std::size_t(i)] = int(s.gltfnode.size());
        s.gltfnode.push_back(i);
        s.fromextras.push_back(-1);
    }
    // parents: the extras' where they make a tree, else the nearest DS node above
    const std::size_t count = s.gltfnode.size();
    std::vector<int> up(count, -1);
    // Climbs the parents found by the walk, passing over nodes that are parts and have no DS node.
    auto nearest = [&](int i) {
        for (int a = parent[std::size_t(i)]; a >= 0; a = parent[std::size_t(a)])
            if (s.dsnode[std::size_t(a)] >= 0) return s.dsnode[std::size_t(a)];
        return -1;
    };
    for (std::size_t d = 0; d < count; ++d) {
        const json& e = s.extras[std::size_t(s.gltfnode[d])];
        // The extras name a parent by its old index, which ofextras turns into the present one. If
        // that parent is gone, the node becomes a top node.
        up[d] = e.is_null() ? nearest(s.gltfnode[d]) : s.ofextras(extrasint(e, "parent"));
    }
    bool ring = false;
    // In a tree of `count` nodes, going up leaves the top after at most `count` steps. This takes
    // up to count + 1, so still being on a node means a ring.
    for (std::size_t d = 0; d < count && !ring; ++d) {
        int a = up[d];
        for (std::size_t steps = 0; a >= 0 && steps <= count; ++steps)
            a = up[std::size_t(a)];
        ring = a >= 0;
    }
    // All parents are replaced, not just those in the ring: the walk's parents cannot form one.
    if (ring)
        for (std::size_t d = 0; d < count; ++d)
            up[d] = nearest(s.gltfnode[d]);
    const std::size_t tops = std::size_t(std::count(up.begin(), up.end(), -1));
    // An empty scene has no top at all and also gets the made root, so there is always a DS node
    // 0.
    const int shift = tops == 1 ? 0 : 1; // one made for the model above them
    // A new first node moves every DS index up by one, so all four tables must change together.
    // Parents -1, 0, -1 become -1, 0, 1, 0.
    if (shift) {
        s.gltfnode.insert(s.gltfnode.begin(), -1);
        s.fromextras.insert(s.fromextras.begin(), -1);
        for (int& d : s.dsnode)
            if (d >= 0) ++d;
        for (int& p : up)
            p = p + 1; // -1 becomes the new root
        up.insert(up.begin(), -1);
    }
    // shapes reads this on the next line, so it has to be set first.
    s.gparent = parent;
    s.shape = shapes(s, restpose(g));
    // owners: the DS node itself, the one the export's part names, else the nearest above
    for (int i : s.order) {
        int& o = s.owner[std::size_t(i)];
        o = s.dsnode[std::size_t(i)];
        if (o < 0 && !s.extras[std::size_t(i)].is_null())
            o = s.ofextras(extrasint(s.extras[std::size_t(i)], "of"));
        // The walk's order has already settled the parent's owner.
        if (o < 0 && parent[std::size_t(i)] >= 0) o = s.owner[std::size_t(parent[std::size_t(i)])];
        // Nothing above is a DS node, so it moves with the root.
        if (o < 0) o = 0;
    }

    // records, parents first
    namer names{"node", s.notes};
    s.nodes.assign(s.gltfnode.size(), noderecord{});
    s.dsworld.assign(s.gltfnode.size(), glm::dmat4(1.0));
    // The list grows while it is read: each node reached adds its children, which puts parents
    // before children.
    std::vector<int> order{0};
    for (std::size_t k = 0; k < order.size(); ++k)
        for (std::size_t d = 0; d < s.nodes.size(); ++d)
            if (up[d] == order[k] && int(d) != order[k]) order.push_back(int(d));
    for (std::size_t d = 0; d < s.nodes.size(); ++d)
        if (up[d] < 0 && d != 0) return core::failure("its nodes hang from more than one top node");
    if (order.size() != s.nodes.size())
        return core::failure("its nodes do not all hang from one top node");
    for (int d : order) {
        noderecord& r = s.nodes[std::size_t(d)];
        const int gi = s.gltfnode[std::size_t(d)];
        r.parent = up[std::size_t(d)];
        r.name = names(gi >= 0 ? dsname(g.nodes[std::size_t(gi)].name) : s.name, std::size_t(d));
        if (gi < 0) continue; // the model's own: the identity
        const json& e = s.extras[std::size_t(gi)];
        const std::string board = extrastext(e, "billboard");
        // Any other text, or none, means no billboard.
        r.board = board == "full" ? billboard::full
                  : board == "y"  ? billboard::yaxis
                                  : billboard::none;
        r.compensate = s.scalingrule == 1 && r.parent >= 0 && extrasflag(e, "compensates");
        r.visible = !extrasflag(e, "hidden");
    }
    // posenodes reads this order and the parents and flags set just above, so both must be in
    // place before the call.
    s.dsorder = order;
    s.gparent = parent;
    core::result<posed> rest = posenodes(s, restpose(g), &s.notes, poseof::rest);
    if (!rest) return rest.error();
    // posenodes worked on a copy of the nodes, so the finished records replace the ones that held
    // no transform yet.
    s.nodes = std::move(rest->nodes);
    s.dsworld = std::move(rest->world);
    return s;
}

} // namespace tavrik::ds
