// The skin's joints, the weights of each matrix source's vertices among them, and the glTF
// skin over the joints a mesh uses.
#include "ds/export/skin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ds/export/decompose.h"
#include "ds/export/extras.h"
#include "ds/export/names.h"

namespace tavrik::ds
{

namespace
{

// The last of these slots is held back in skinbuild::add for the model-space identity joint.
constexpr std::size_t maxjoints = 65535; // JOINTS_0 holds unsigned shorts

} // namespace

// The bind is matched byte for byte, so two binds that differ only by rounding, or by the sign of
// a zero, become separate joints.
int skinbuild::find(int node, const glm::mat4& bind) const
{
    for (std::size_t i = 0; i < joints.size(); ++i)
        if (joints[i].node == node && std::memcmp(&joints[i].bind, &bind, sizeof bind) == 0)
            return static_cast<int>(i);
    return -1;
}

int skinbuild::add(int node, const glm::mat4& bind)
{
    // The lookup comes before the capacity test, so a pair that already has a joint still resolves
    // once the skin is full.
    if (int i = find(node, bind); i >= 0) return i;
    // With 65534 joints held, only model space with the identity bind still gets in, so vertices
    // that no node moves keep a joint.
    if (joints.size() >= maxjoints - 1 && !(node < 0 && bind == glm::mat4(1.0f))) return -1;
    joint j;
    j.node = node;
    j.bind = bind;
    // A glTF skin lists a node once, with one inverse bind matrix, so only the first bind can use
    // the node's own glTF node; each further one needs a node below it.
    const bool first =
        std::none_of(joints.begin(), joints.end(), [&](const joint& o) { return o.node == node; });
    const std::string name =
        node >= 0 ? utf8name(m.nodes[static_cast<std::size_t>(node)].name) : utf8name(m.name);
    if (node < 0) {
        if (origin < 0) {
            origin = addnode(b, map.root, name + " (model space)");
            b.nodes[static_cast<std::size_t>(origin)].extras = extras::part("origin", -1);
        }
        j.gltfnode =
            first ? origin
                  : addnode(b, origin,
                            name + " (model space, bind " + std::to_string(joints.size()) + ")");
    } else {
        const int at = map.node[static_cast<std::size_t>(node)];
        j.gltfnode =
            first ? at : addnode(b, at, name + " (bind " + std::to_string(joints.size()) + ")");
    }
    if (!first) b.nodes[static_cast<std::size_t>(j.gltfnode)].extras = extras::part("bind", node);
    const glm::dmat4 world =
        node >= 0 ? glm::dmat4(m.nodes[static_cast<std::size_t>(node)].world) : glm::dmat4(1.0);
    j.skin = world * glm::dmat4(bind);
    // where the glTF node flattens space, its world stands in for the DS's
    const std::optional<glm::dmat4> inv =
        affineinverse(b.nodes[static_cast<std::size_t>(j.gltfnode)].world);
    j.inverse = inv ? *inv * j.skin : glm::dmat4(bind);
    // glTF requires the bottom row of an inverse bind matrix to be exactly 0, 0, 0, 1, which the
    // double products above can miss by rounding.
    j.inverse[0][3] = j.inverse[1][3] = j.inverse[2][3] = 0;
    j.inverse[3][3] = 1;
    j.unbind = affineinverse(glm::dmat4(bind));
    j.usable = true;
    // The translation column is tested at the scale addskin writes it with. An unusable joint is
    // still stored, so its index stays valid and weightingof can turn it down.
    for (int c = 0; c < 4; ++c)
        j.usable = j.usable && representable(glm::dvec3(j.inverse[c]) * (c == 3 ? b.scale : 1.0));
    joints.push_back(j);
    return static_cast<int>(joints.size()) - 1;
}

int skinbuild::single(int node, glm::dmat4& unbind)
{
    // Reusing a joint that blends already made saves an extra node; it must be invertible, since
    // the vertices go through its unbind.
    for (std::size_t i = 0; i < joints.size(); ++i)
        if (joints[i].node == node && joints[i].usable && joints[i].unbind) {
            unbind = *joints[i].unbind;
            return static_cast<int>(i);
        }
    const glm::dmat4 world(m.nodes[static_cast<std::size_t>(node)].world);
    const std::optional<glm::dmat4> inv = affineinverse(world);
    const glm::mat4 bind = inv ? glm::mat4(*inv) : glm::mat4(1.0f);
    // Inverted from the bind after its rounding to float, not taken from the world, so that it
    // cancels the matrix the joint really stores.
    unbind = affineinverse(glm::dmat4(bind)).value_or(glm::dmat4(1.0));
    return add(node, bind);
}

weighting weightingof(skinbuild& s, int source)
{
    weighting w;
    std::vector<std::pair<int, double>> in;
    if (source < 0) {
        in.push_back({s.add(-1, glm::mat4(1.0f)), 1.0});
    } else {
        const matrixsource& src = s.m.sources[static_cast<std::size_t>(source)];
        if (!src.blend) {
            const int j = s.single(src.influences[0].node, w.unbind);
            in.push_back({j, 1.0});
            if (j >= 0) w.unskin = affineinverse(s.joints[static_cast<std::size_t>(j)].skin);
        } else
            for (const influence& f : src.influences)
                in.push_back({s.add(f.node, f.bind), f.weight});
    }
    for (const auto& e : in) {
        // Tested before the weight, so a joint that is missing or unusable rejects the whole
        // source even at weight zero.
        if (e.first < 0 || !s.joints[static_cast<std::size_t>(e.first)].usable) return w;
        // Written as a negation so that a NaN weight is dropped along with zero and negative ones.
        if (!(e.second > 0)) continue;
        // Influences with the same node and bind share a joint; their weights are summed before
        // the cut to four, so they take one slot.
        auto at = std::find_if(w.influences.begin(), w.influences.end(),
                               [&](auto& m) { return m.first == e.first; });
        if (at != w.influences.end())
            at->second += e.second;
        else
            w.influences.push_back(e);
    }
    // Heaviest first, ties in source order, so the cut drops the lightest. Weights 0.4, 0.3, 0.15,
    // 0.1 and 0.05 lose the last, total 0.95, and become about 0.421, 0.316, 0.158 and 0.105.
    std::stable_sort(w.influences.begin(), w.influences.end(),
                     [](auto& a, auto& b) { return a.second > b.second; });
    if (w.influences.size() > maxinfluences) w.influences.resize(maxinfluences);
    double total = 0;
    for (const auto& e : w.influences)
        total += e.second;
    if (!(total > 0) || !std::isfinite(total)) return w;
    for (auto& e : w.influences) {
        e.second /= total;
        w.moved += e.second * glm::dmat3(s.joints[static_cast<std::size_t>(e.first)].skin);
    }
    w.ok = true;
    return w;
}

// `nodes` runs parallel to `used`: entry i stands for joint used[i] and may be another glTF node
// than the joint's own, such as a copy.
int addskin(gltfbuild& b, const skinbuild& skin, const std::vector<int>& used,
            const std::vector<int>& nodes, const std::string& name)
{
    std::vector<float> inverses;
    json joints = json::array();
    for (std::size_t i = 0; i < used.size(); ++i) {
        const joint& j = skin.joints[static_cast<std::size_t>(used[i])];
        joints.push_back(nodes[i]);
        // a joint whose matrix does not fit in float moves no vertex: the identity stands in
        const glm::dmat4 inverse = j.usable ? j.inverse : glm::dmat4(1.0);
        // Column by column, as glTF stores matrices; only the translation takes the export scale,
        // since rotation and scale have no length unit.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                inverses.push_back(
                    static_cast<float>(inverse[c][r] * (c == 3 && r < 3 ? b.scale : 1.0)));
    }
    json s;
    s["name"] = name;
    s["inverseBindMatrices"] = addfloats(b, inverses, 16, false, 0);
    s["joints"] = std::move(joints);
    b.skins.push_back(std::move(s));
    return static_cast<int>(b.skins.size()) - 1;
}

} // namespace tavrik::ds
