// Primitives per material with their attributes, rigid or skinned (see skin.h), and the nodes
// and skins of the groups that visibility animations switch.
#include "ds/export/meshes.h"

#include <algorithm>
#include <functional>
#include <map>

#include "ds/export/decompose.h"
#include "ds/export/extras.h"
#include "ds/export/names.h"
#include "ds/export/skin.h"

namespace tavrik::ds
{

namespace
{

struct primitivedata {
    int material = -1;
    std::vector<float> position, normal, colour, uv, weights;
    std::vector<std::uint16_t> joints;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint8_t> nonormal; // made from the faces, when the primitive has normals
    bool normals = false;               // some polygon gives normals
    bool lines = false;                 // `indices` pairs the ends of edges, not triangles
    json polygons = json::array();      // the lists whose vertices these are (extras.h)
    std::size_t count() const
    {
        return position.size() / 3;
    }
};

struct meshdata {
    std::vector<primitivedata> primitives;
    primitivedata& of(int material)
    {
        for (primitivedata& p : primitives)
            if (p.material == material) return p;
        primitives.emplace_back();
        primitives.back().material = material;
        return primitives.back();
    }
};

// One vertex as written: its position and normal (zero: none) in the mesh's space, and
// its joints and weights in a skinned mesh.
struct vertexdata {
    glm::dvec3 position{0.0}, normal{0.0};
    const std::vector<std::pair<int, double>>* influences = nullptr;
};

// Room for `n` more elements of `per` values at the end of `v`; gives where they start.
template <class T> T* grow(std::vector<T>& v, std::size_t n, std::size_t per)
{
    const std::size_t at = v.size();
    v.resize(at + n * per);
    return v.data() + at;
}

void append(primitivedata& d, const scenepolygon& p, std::size_t draw,
            const std::vector<vertexdata>& vertices, const materialuse& use, float scale,
            bool skinned)
{
    const std::size_t first = d.count(), n = vertices.size();
    d.polygons.push_back(extras::polygon(p, draw));
    if (p.hasnormals && !d.normals) { // the vertices before have none
        d.normals = true;
        d.normal.assign(3 * first, 0.0f);
        d.nonormal.assign(first, 1);
    }
    float* position = grow(d.position, n, 3);
    float* normal = d.normals ? grow(d.normal, n, 3) : nullptr;
    std::uint8_t* nonormal = d.normals ? grow(d.nonormal, n, 1) : nullptr;
    float* colour = use.colours ? grow(d.colour, n, 3) : nullptr;
    float* uv = use.textured ? grow(d.uv, n, 2) : nullptr;
    std::uint16_t* joints = skinned ? grow(d.joints, n, maxinfluences) : nullptr;
    float* weights = skinned ? grow(d.weights, n, maxinfluences) : nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        const vertexdata& v = vertices[i];
        const scenevertex& sv = p.vertices[i];
        glm::dvec3 at = v.position * double(scale);
        if (!representable(at)) at = glm::dvec3(0.0); // only a vertex far beyond any box
        for (int c = 0; c < 3; ++c)
            *position++ = static_cast<float>(at[c]);
        if (normal) {
            for (int c = 0; c < 3; ++c)
                *normal++ = static_cast<float>(v.normal[c]);
            *nonormal++ = v.normal == glm::dvec3(0.0);
        }
        if (colour)
            for (int c = 0; c < 3; ++c)
                *colour++ = sv.colour[c];
        if (uv) {
            *uv++ = sv.uv.x;
            *uv++ = sv.uv.y;
        }
        if (skinned) {
            float sum = 0;
            for (std::size_t k = 0; k < maxinfluences; ++k) {
                const bool used = k < v.influences->size();
                joints[k] = used ? static_cast<std::uint16_t>((*v.influences)[k].first) : 0;
                weights[k] = used ? static_cast<float>((*v.influences)[k].second) : 0.0f;
                sum += weights[k];
            }
            weights[0] += 1.0f - sum; // the largest takes what rounding left over
            joints += maxinfluences;
            weights += maxinfluences;
        }
    }
    const std::uint32_t base = static_cast<std::uint32_t>(first);
    d.lines = use.lines;
    if (use.lines) {
        const std::size_t n = p.edges.size() / 2 * 2;
        std::uint32_t* index = grow(d.indices, n / 2, 2);
        for (std::size_t i = 0; i < n; ++i)
            *index++ = base + p.edges[i];
        return;
    }
    std::uint32_t* index = grow(d.indices, p.indices.size() / 3, 3);
    for (std::size_t i = 0; i + 3 <= p.indices.size(); i += 3) {
        const std::uint32_t a = p.indices[i], b = p.indices[i + 1], c = p.indices[i + 2];
        *index++ = base + a;
        *index++ = base + (use.flip ? c : b);
        *index++ = base + (use.flip ? b : c);
    }
}

// Normals for the vertices that have none, from the faces around them (+Z on lines).
void fillnormals(primitivedata& d)
{
    std::vector<glm::dvec3> sum(d.count(), glm::dvec3(0.0));
    auto at = [&](std::uint32_t i) {
        return glm::dvec3(d.position[3 * i], d.position[3 * i + 1], d.position[3 * i + 2]);
    };
    for (std::size_t i = 0; !d.lines && i + 3 <= d.indices.size(); i += 3) {
        const std::uint32_t a = d.indices[i], b = d.indices[i + 1], c = d.indices[i + 2];
        const glm::dvec3 n = glm::cross(at(b) - at(a), at(c) - at(a));
        if (!representable(n)) continue;
        for (std::uint32_t k : {a, b, c})
            sum[k] += n;
    }
    for (std::size_t i = 0; i < d.count(); ++i) {
        if (!d.nonormal[i]) continue;
        glm::dvec3 n = unitor0(sum[i]);
        if (n == glm::dvec3(0.0)) n = glm::dvec3(0, 0, 1);
        for (int c = 0; c < 3; ++c)
            d.normal[3 * i + static_cast<std::size_t>(c)] = static_cast<float>(n[c]);
    }
}

json primitivejson(gltfbuild& b, primitivedata& d, const materialset& mats, bool skinned)
{
    json p;
    json& attributes = p["attributes"];
    attributes["POSITION"] = addfloats(b, d.position, 3, true, arraybuffer);
    if (d.normals) {
        fillnormals(d);
        attributes["NORMAL"] = addfloats(b, d.normal, 3, false, arraybuffer);
    }
    if (!d.colour.empty()) attributes["COLOR_0"] = addfloats(b, d.colour, 3, false, arraybuffer);
    if (!d.uv.empty()) attributes["TEXCOORD_0"] = addfloats(b, d.uv, 2, false, arraybuffer);
    if (skinned) {
        attributes["JOINTS_0"] = addjoints(b, d.joints);
        attributes["WEIGHTS_0"] = addfloats(b, d.weights, 4, false, arraybuffer);
    }
    p["indices"] = addindices(b, d.indices);
    p["extras"][extras::key]["polygons"] = std::move(d.polygons);
    const int material = mats.use(d.material).index;
    if (material >= 0) p["material"] = material;
    p["mode"] = d.lines ? 1 : 4; // lines, triangles
    return p;
}

// Gives the mesh's index, or -1 when it has no triangles.
int addmesh(gltfbuild& b, meshdata& mesh, const std::string& name, const materialset& mats,
            bool skinned)
{
    json primitives = json::array();
    for (primitivedata& d : mesh.primitives)
        if (!d.indices.empty()) primitives.push_back(primitivejson(b, d, mats, skinned));
    if (primitives.empty()) return -1;
    json out;
    out["name"] = name;
    out["primitives"] = std::move(primitives);
    b.meshes.push_back(std::move(out));
    return static_cast<int>(b.meshes.size()) - 1;
}

// The skinned vertices of a polygon; a vertex in model space, or one that its joints cannot
// move, stays where the DS draws it at rest, on the model-space joint.
void skinnedvertices(skinbuild& s, std::vector<std::optional<weighting>>& weightings,
                     const scenepolygon& p, std::vector<vertexdata>& out)
{
    auto of = [&](int source) -> const weighting& {
        std::optional<weighting>& w = weightings[static_cast<std::size_t>(source + 1)];
        if (!w) w = weightingof(s, source);
        return *w;
    };
    out.assign(p.vertices.size(), vertexdata{});
    for (std::size_t i = 0; i < p.vertices.size(); ++i) {
        const scenevertex& v = p.vertices[i];
        const weighting& w = of(v.source);
        vertexdata& d = out[i];
        d.position = w.unskin ? glm::dvec3(*w.unskin * glm::dvec4(glm::dvec3(v.position), 1.0))
                              : glm::dvec3(w.unbind * glm::dvec4(glm::dvec3(v.local), 1.0));
        if (v.source >= 0 && w.ok && representable(d.position * double(s.b.scale))) {
            d.influences = &w.influences;
            d.normal = unitor0(glm::transpose(w.moved) * glm::dvec3(v.normal));
            if (!representable(d.normal)) d.normal = glm::dvec3(0.0);
        } else {
            d.influences = &of(-1).influences;
            d.position = glm::dvec3(v.position);
            d.normal = unitor0(glm::dvec3(v.normal));
        }
    }
}

// A rigid polygon in the space of the glTF node `at`; false when a position does not fit.
bool rigidvertices(const gltfbuild& b, int at, const scenepolygon& p, std::vector<vertexdata>& out)
{
    const glm::dmat4& world = b.nodes[static_cast<std::size_t>(at)].world;
    const std::optional<glm::dmat4> inv = affineinverse(world);
    // glTF turns normals by the inverse transpose of the node's matrix
    const glm::dmat3 normals = glm::transpose(glm::dmat3(world));
    out.assign(p.vertices.size(), vertexdata{});
    for (std::size_t i = 0; i < p.vertices.size(); ++i) {
        const scenevertex& v = p.vertices[i];
        if (inv) {
            out[i].position = glm::dvec3(*inv * glm::dvec4(glm::dvec3(v.position), 1.0));
            out[i].normal = unitor0(normals * glm::dvec3(v.normal));
        } else {
            // a node that flattens space: its own local coordinates, as near as it gets
            out[i].position = glm::dvec3(v.local);
            out[i].normal = unitor0(glm::dvec3(v.localnormal));
        }
        if (!representable(out[i].position * double(b.scale))) return false;
    }
    return true;
}

bool inmodelspace(const scenepolygon& p)
{
    return std::all_of(p.vertices.begin(), p.vertices.end(),
                       [](const scenevertex& v) { return v.source < 0; });
}

// The nodes above each node of the document, -1 above a top one.
std::vector<int> parentsof(const gltfbuild& b)
{
    std::vector<int> parent(b.nodes.size(), -1);
    for (std::size_t i = 0; i < b.nodes.size(); ++i)
        for (int c : b.nodes[i].children)
            parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
    return parent;
}

// A group's copies of the nodes from the model's node down to its skin's joints: each holds
// its original's transform, and the animations move it with its original, so that the copies
// below the group's node have the worlds of the joints until that node hides them.
struct copier {
    gltfbuild& b;
    const std::vector<int>& parent;
    int root = -1;             // the model's node, which the group's node stands for
    std::map<int, int> copies; // original to copy
    std::string suffix;
    hidenodes& h;

    int copy(int node)
    {
        if (node < 0) node = root; // every joint lies below the model's node
        if (auto at = copies.find(node); at != copies.end()) return at->second;
        const int up = copy(parent[static_cast<std::size_t>(node)]);
        const int c = addnode(b, up, b.nodes[static_cast<std::size_t>(node)].name + suffix);
        b.nodes[static_cast<std::size_t>(c)].transform =
            b.nodes[static_cast<std::size_t>(node)].transform;
        b.nodes[static_cast<std::size_t>(c)].world = b.nodes[static_cast<std::size_t>(node)].world;
        b.nodes[static_cast<std::size_t>(c)].extras =
            extras::part("copy", extras::dsnodeof(b.nodes[static_cast<std::size_t>(node)].extras));
        h.copies.push_back({node, c});
        copies[node] = c;
        return c;
    }
};

// Turns the skin joints that a group's primitives name into indices among the joints they use,
// in the order of first use; gives those joints.
std::vector<int> renumberjoints(meshdata& mesh)
{
    std::vector<int> used;
    std::map<int, int> index;
    for (primitivedata& d : mesh.primitives)
        for (std::size_t k = 0; k < d.joints.size(); ++k) {
            if (d.weights[k] == 0) {
                d.joints[k] = 0; // any joint of the skin serves a weight of 0
                continue;
            }
            auto [at, fresh] = index.try_emplace(d.joints[k], static_cast<int>(used.size()));
            if (fresh) used.push_back(d.joints[k]);
            d.joints[k] = static_cast<std::uint16_t>(at->second);
        }
    return used;
}

} // namespace

int addmeshes(gltfbuild& b, const scenemodel& m, const nodemap& map, const materialset& mats,
              const visplan& vis, std::vector<int>& roots, hidenodes& h)
{
    // per group, the first for the polygons that are in none
    const std::size_t slots = vis.groups.size() + 1;
    std::vector<std::vector<meshdata>> rigid(slots, std::vector<meshdata>(m.nodes.size()));
    std::vector<meshdata> modelspace(slots), skinned(slots);
    skinbuild skin{b, m, map, {}};
    std::vector<std::pair<const scenepolygon*, std::size_t>> skinpolygons;
    std::vector<vertexdata> vertices;
    for (std::size_t i = 0; i < m.polygons.size(); ++i) {
        const scenepolygon& p = m.polygons[i];
        if (p.indices.empty() || !vis.exported[i]) continue;
        const std::size_t slot = static_cast<std::size_t>(vis.group[i] + 1);
        const materialuse& use = mats.use(p.material);
        if (p.node >= 0 && !p.skinned) {
            const std::size_t k = static_cast<std::size_t>(p.node);
            if (rigidvertices(b, map.node[k], p, vertices)) {
                append(rigid[slot][k].of(p.material), p, i, vertices, use, b.scale, false);
                continue;
            }
        } else if (!inmodelspace(p)) {
            skinpolygons.push_back({&p, slot});
            continue;
        }
        rigidvertices(b, map.root, p, vertices);
        append(modelspace[slot].of(p.material), p, i, vertices, use, b.scale, false);
    }
    // every blend's joints first, so that single-node vertices can share their binds
    std::vector<bool> drawn(m.sources.size());
    for (const auto& [p, slot] : skinpolygons)
        for (const scenevertex& v : p->vertices)
            if (v.source >= 0) drawn[static_cast<std::size_t>(v.source)] = true;
    for (std::size_t k = 0; k < m.sources.size(); ++k)
        if (drawn[k] && m.sources[k].blend)
            for (const influence& f : m.sources[k].influences)
                skin.add(f.node, f.bind);
    std::vector<std::optional<weighting>> weightings(m.sources.size() + 1);
    for (const auto& [p, slot] : skinpolygons) {
        skinnedvertices(skin, weightings, *p, vertices);
        append(skinned[slot].of(p->material), *p, std::size_t(p - m.polygons.data()), vertices,
               mats.use(p->material), b.scale, true);
    }

    int count = 0;
    // the mesh on `node`, or on a node that `place` makes when the mesh has triangles
    auto attach = [&](meshdata& mesh, const std::string& name, const std::function<int()>& place) {
        const int k = addmesh(b, mesh, name, mats, false);
        if (k < 0) return;
        b.nodes[static_cast<std::size_t>(place())].mesh = k;
        ++count;
    };
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        attach(rigid[0][i], utf8name(m.nodes[i].name), [&] { return map.node[i]; });
    attach(modelspace[0], utf8name(m.name), [&] { return map.root; });
    const std::string model = utf8name(m.name);
    if (!skinned[0].primitives.empty()) {
        const std::string name = model + " (skinned)";
        const int mesh = addmesh(b, skinned[0], name, mats, true);
        std::vector<int> all, nodes;
        for (std::size_t j = 0; j < skin.joints.size(); ++j) {
            all.push_back(static_cast<int>(j));
            nodes.push_back(skin.joints[j].gltfnode);
        }
        const int node = addnode(b, -1, name);
        b.nodes[static_cast<std::size_t>(node)].mesh = mesh;
        b.nodes[static_cast<std::size_t>(node)].skin = addskin(b, skin, all, nodes, model);
        b.nodes[static_cast<std::size_t>(node)].extras = extras::part("skinned", -1);
        roots.push_back(node);
        ++count;
    }

    // each group on nodes of its own, scaled to 0 while it is hidden
    h.nodes.assign(vis.groups.size(), {});
    const std::vector<int> parent = parentsof(b);
    for (std::size_t g = 0; g < vis.groups.size(); ++g) {
        const visgroup& group = vis.groups[g];
        const std::string suffix =
            " (shown by " + utf8name(m.nodes[static_cast<std::size_t>(group.visnode)].name) + ")";
        auto hider = [&](int above, const std::string& name) {
            const int node = addnode(b, above, name);
            b.nodes[static_cast<std::size_t>(node)].transform.scale = glm::dvec3(group.rest);
            b.nodes[static_cast<std::size_t>(node)].extras = extras::part(
                "visibility", extras::dsnodeof(b.nodes[static_cast<std::size_t>(above)].extras));
            h.nodes[g].push_back(node);
            return node;
        };
        for (std::size_t i = 0; i < m.nodes.size(); ++i) {
            const std::string name = utf8name(m.nodes[i].name) + suffix;
            attach(rigid[g + 1][i], name, [&] { return hider(map.node[i], name); });
        }
        attach(modelspace[g + 1], model + suffix, [&] { return hider(map.root, model + suffix); });
        if (skinned[g + 1].primitives.empty()) continue;
        // a skin of its own, whose joints are copies below the group's node
        const std::vector<int> used = renumberjoints(skinned[g + 1]);
        const std::string name = model + " (skinned, " + suffix.substr(2);
        const int mesh = addmesh(b, skinned[g + 1], name, mats, true);
        copier c{b, parent, map.root, {{map.root, hider(map.root, model + suffix)}}, suffix, h};
        std::vector<int> nodes;
        for (int j : used)
            nodes.push_back(c.copy(skin.joints[static_cast<std::size_t>(j)].gltfnode));
        const int node = addnode(b, -1, name);
        b.nodes[static_cast<std::size_t>(node)].mesh = mesh;
        b.nodes[static_cast<std::size_t>(node)].skin =
            addskin(b, skin, used, nodes, model + suffix);
        b.nodes[static_cast<std::size_t>(node)].extras = extras::part("skinned", -1);
        roots.push_back(node);
        ++count;
    }
    return count;
}

} // namespace tavrik::ds
