// Each primitive's attributes read and checked, its vertices taken into the spaces the DS
// draws them in, its skin's weights turned into 256ths of the joints' DS nodes, and its lists
// cut as the export's extras say or its triangles kept for the strips.
#include "ds/import/gltfgeometry.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "ds/export/decompose.h"
#include "ds/import/gltfread.h"

namespace tavrik::ds
{

namespace
{

using json = nlohmann::json;

// From the space of a glTF node whose world is `world` to the space of a DS node whose world is
// `ds`; the identity where the DS node's world flattens space (its own coordinates stand in).
glm::dmat4 relative(const glm::dmat4& ds, const glm::dmat4& world)
{
    const std::optional<glm::dmat4> inverse = affineinverse(ds);
    return inverse ? *inverse * world : glm::dmat4(1.0);
}

// The same for normals: the DS turns a list's normal by its node's 3 x 3, glTF a mesh's by the
// inverse transpose of its node's.
glm::dmat3 relativenormals(const glm::dmat4& ds, const glm::dmat4& world)
{
    const glm::dmat3 d(ds), w(world);
    if (!(std::abs(glm::determinant(d)) > 1e-30) || !(std::abs(glm::determinant(w)) > 1e-30))
        return glm::dmat3(1.0);
    return glm::inverse(d) * glm::transpose(glm::inverse(w));
}

constexpr std::size_t maxweights = 8; // JOINTS_0 and JOINTS_1

struct skininfo {
    std::vector<int> dsnode;          // per joint
    std::vector<glm::dmat4> envelope; // per joint: from the skin's space to its DS node's
};

core::result<skininfo> skinof(const tinygltf::Model& g, const scenenodes& s, int index)
{
    if (index < 0 || std::size_t(index) >= g.skins.size())
        return core::failure("skin " + std::to_string(index) + " does not exist");
    const tinygltf::Skin& k = g.skins[std::size_t(index)];
    std::vector<float> ibm;
    if (k.inverseBindMatrices >= 0) {
        core::result<std::vector<float>> m = readfloats(g, k.inverseBindMatrices, 16);
        if (!m) return core::failure("skin '" + k.name + "': " + m.error().text);
        ibm = std::move(*m);
    }
    if (!ibm.empty() && ibm.size() < 16 * k.joints.size())
        return core::failure("skin '" + k.name + "' has fewer inverse bind matrices than joints");
    std::vector<bool> inscene(g.nodes.size());
    for (int i : s.order)
        inscene[std::size_t(i)] = true;
    skininfo out;
    for (std::size_t j = 0; j < k.joints.size(); ++j) {
        const int node = k.joints[j];
        if (node < 0 || std::size_t(node) >= g.nodes.size() || !inscene[std::size_t(node)])
            return core::failure("skin '" + k.name + "' has a joint outside the scene");
        glm::dmat4 inverse(1.0);
        if (!ibm.empty())
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    inverse[c][r] = ibm[16 * j + std::size_t(4 * c + r)];
        const int ds = s.owner[std::size_t(node)];
        out.dsnode.push_back(ds);
        out.envelope.push_back(relative(s.dsworld[std::size_t(ds)], s.shape[std::size_t(node)]) *
                               inverse);
    }
    return out;
}

// The attributes of one primitive, each as many as its positions.
struct attributes {
    std::vector<float> position, normal, uv, colour, joints, weights;
    std::size_t count = 0;
    int colours = 0; // components of COLOR_0: 3 or 4
};

core::result<attributes> readattributes(const tinygltf::Model& g, const tinygltf::Primitive& p,
                                        int texcoord, bool skinned)
{
    attributes a;
    auto get = [&](const std::string& name, int components,
                   std::vector<float>& out) -> std::optional<core::diagnostic> {
        auto at = p.attributes.find(name);
        if (at == p.attributes.end()) return std::nullopt;
        core::result<std::vector<float>> v = readfloats(g, at->second, components);
        if (!v) return core::failure(name + ": " + v.error().text);
        if (v->size() / std::size_t(components) != a.count)
            return core::failure(name + " has another count than POSITION");
        out = std::move(*v);
        return std::nullopt;
    };
    auto position = p.attributes.find("POSITION");
    if (position == p.attributes.end()) return core::failure("a primitive has no POSITION");
    core::result<std::vector<float>> pos = readfloats(g, position->second, 3);
    if (!pos) return core::failure("POSITION: " + pos.error().text);
    a.position = std::move(*pos);
    a.count = a.position.size() / 3;
    if (auto why = get("NORMAL", 3, a.normal)) return *why;
    if (auto why = get("TEXCOORD_" + std::to_string(texcoord), 2, a.uv)) return *why;
    if (auto c = p.attributes.find("COLOR_0"); c != p.attributes.end()) {
        a.colours = std::size_t(c->second) < g.accessors.size() &&
                            g.accessors[std::size_t(c->second)].type == TINYGLTF_TYPE_VEC4
                        ? 4
                        : 3;
        if (auto why = get("COLOR_0", a.colours, a.colour)) return *why;
    }
    if (skinned)
        for (int set = 0; set < 2; ++set) {
            const std::string n = std::to_string(set);
            if (!p.attributes.count("JOINTS_" + n) || !p.attributes.count("WEIGHTS_" + n)) break;
            std::vector<float> w;
            if (auto why = get("WEIGHTS_" + n, 4, w)) return *why;
            core::result<std::vector<std::uint32_t>> j =
                readintegers(g, p.attributes.at("JOINTS_" + n), 4);
            if (!j) return core::failure("JOINTS_" + n + ": " + j.error().text);
            if (j->size() != 4 * a.count)
                return core::failure("JOINTS_" + n + " has another count");
            for (std::size_t i = 0; i < a.count; ++i)
                for (std::size_t k = 0; k < 4; ++k) {
                    a.weights.resize(maxweights * a.count);
                    a.joints.resize(maxweights * a.count);
                    a.weights[maxweights * i + 4 * std::size_t(set) + k] = w[4 * i + k];
                    a.joints[maxweights * i + 4 * std::size_t(set) + k] = float((*j)[4 * i + k]);
                }
        }
    return a;
}

// Triangles of the primitive's indices (or of its vertices in order), strips and fans cut.
core::result<std::vector<std::array<std::uint32_t, 3>>>
trianglesof(const tinygltf::Model& g, const tinygltf::Primitive& p, std::size_t count)
{
    std::vector<std::uint32_t> index;
    if (p.indices >= 0) {
        core::result<std::vector<std::uint32_t>> i = readintegers(g, p.indices, 1);
        if (!i) return core::failure("indices: " + i.error().text);
        index = std::move(*i);
    } else {
        index.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            index[i] = std::uint32_t(i);
    }
    for (std::uint32_t i : index)
        if (i >= count) return core::failure("an index passes the primitive's vertices");
    std::vector<std::array<std::uint32_t, 3>> out;
    const int mode = p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode;
    for (std::size_t i = 0; i + 2 < index.size();) {
        std::array<std::uint32_t, 3> t;
        if (mode == TINYGLTF_MODE_TRIANGLES) {
            t = {index[i], index[i + 1], index[i + 2]};
            i += 3;
        } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
            t = i % 2 ? std::array{index[i + 1], index[i], index[i + 2]}
                      : std::array{index[i], index[i + 1], index[i + 2]};
            ++i;
        } else {
            t = {index[0], index[i + 1], index[i + 2]};
            ++i;
        }
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) out.push_back(t);
    }
    return out;
}

glm::dvec3 vec3at(const std::vector<float>& v, std::size_t i, std::size_t per = 3)
{
    return glm::dvec3(v[per * i], v[per * i + 1], v[per * i + 2]);
}

glm::dvec3 unit(const glm::dvec3& v)
{
    const double l = glm::length(v);
    return l > 0 && std::isfinite(l) ? v / l : glm::dvec3(0.0);
}

// Weights in 256ths, the largest remainders rounded up; the terms without any dropped.
std::vector<std::pair<int, int>> in256ths(std::vector<std::pair<int, double>> terms)
{
    double total = 0;
    for (const auto& t : terms)
        total += t.second;
    std::vector<std::pair<int, int>> out;
    if (!(total > 0)) return out;
    std::vector<std::pair<double, std::size_t>> rest;
    int given = 0;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const double share = terms[i].second / total * 256;
        out.push_back({terms[i].first, int(std::floor(share))});
        given += out.back().second;
        rest.push_back({share - std::floor(share), i});
    }
    std::stable_sort(rest.begin(), rest.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (std::size_t k = 0; given < 256 && k < rest.size(); ++k, ++given)
        ++out[rest[k].second].second;
    std::erase_if(out, [](auto& t) { return t.second == 0; });
    std::sort(out.begin(), out.end());
    return out;
}

struct reader {
    const tinygltf::Model& g;
    const scenenodes& s;
    pendinggeometry out;
    std::map<std::vector<std::pair<int, int>>, int> matrixof;
    std::vector<bool> enveloped; // per DS node: its envelope set, by the first joint met

    int matrix(const std::vector<std::pair<int, int>>& terms)
    {
        auto [at, fresh] = matrixof.try_emplace(terms, int(out.matrices.size()));
        if (fresh) out.matrices.push_back({terms});
        return at->second;
    }

    // The vertices of one primitive of node `node`, in the spaces the DS draws them in.
    core::result<std::vector<pendingvertex>>
    vertices(int node, const attributes& a, const materialsource& src, const skininfo* skin);
    core::result<void> primitive(int node, const tinygltf::Primitive& p, const skininfo* skin,
                                 const std::string& mesh);
};

core::result<std::vector<pendingvertex>>
reader::vertices(int node, const attributes& a, const materialsource& src, const skininfo* skin)
{
    std::vector<pendingvertex> v(a.count);
    const int owner = s.owner[std::size_t(node)];
    const glm::dmat4 rigid = relative(s.dsworld[std::size_t(owner)], s.shape[std::size_t(node)]);
    const glm::dmat3 turn =
        relativenormals(s.dsworld[std::size_t(owner)], s.shape[std::size_t(node)]);
    for (std::size_t i = 0; i < a.count; ++i) {
        pendingvertex& p = v[i];
        const glm::dvec3 at = vec3at(a.position, i);
        const glm::dvec3 n = a.normal.empty() ? glm::dvec3(0.0) : vec3at(a.normal, i);
        if (!a.uv.empty()) p.uv = glm::dvec2(a.uv[2 * i], a.uv[2 * i + 1]);
        p.colour = src.base;
        if (!a.colour.empty()) p.colour *= vec3at(a.colour, i, std::size_t(a.colours));
        if (!skin) {
            p.rest = glm::dvec3(s.shape[std::size_t(node)] * glm::dvec4(at, 1.0));
            p.position = glm::dvec3(rigid * glm::dvec4(at, 1.0));
            p.normal = unit(turn * n);
            continue;
        }
        // the weights of each DS node, and where the vertex lies in that node's space
        std::map<int, double> weight;
        std::map<int, glm::dmat4> sum;
        for (std::size_t k = 0; k < maxweights; ++k) {
            const double w = a.weights[maxweights * i + k];
            const std::size_t j = std::size_t(a.joints[maxweights * i + k]);
            if (!(w > 0)) continue;
            if (j >= skin->dsnode.size())
                return core::failure("a vertex names a joint the skin lacks");
            const int ds = skin->dsnode[j];
            weight[ds] += w;
            auto [e, fresh] = sum.try_emplace(ds, glm::dmat4(0.0));
            e->second += w * skin->envelope[j];
            if (!enveloped[std::size_t(ds)]) {
                enveloped[std::size_t(ds)] = true;
                const glm::dmat4& m = skin->envelope[j];
                out.envelopes[std::size_t(ds)] = enveloperecord{m, glm::dmat3(m)};
            }
        }
        const std::vector<std::pair<int, int>> terms =
            in256ths(std::vector<std::pair<int, double>>(weight.begin(), weight.end()));
        if (terms.empty()) return core::failure("a skinned vertex has no weight");
        p.matrix = matrix(terms);
        for (const auto& [ds, e] : sum)
            p.rest += glm::dvec3(s.dsworld[std::size_t(ds)] * e * glm::dvec4(at, 1.0));
        if (terms.size() == 1) {
            const glm::dmat4 e = sum[terms[0].first] / weight[terms[0].first];
            p.position = glm::dvec3(e * glm::dvec4(at, 1.0));
            p.normal = unit(glm::dmat3(e) * n);
        } else {
            p.position = at;
            p.normal = unit(n);
        }
    }
    return v;
}

core::result<void> reader::primitive(int node, const tinygltf::Primitive& p, const skininfo* skin,
                                     const std::string& mesh)
{
    const int mode = p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode;
    if (mode < TINYGLTF_MODE_TRIANGLES || mode > TINYGLTF_MODE_TRIANGLE_FAN) {
        out.notes.push_back(core::warning("mesh '" + mesh +
                                          "': points and lines are left out: the DS draws "
                                          "triangles and quads"));
        return {};
    }
    const materialsource src = sourceof(g, p.material);
    const bool skinned = skin && p.attributes.count("JOINTS_0") && p.attributes.count("WEIGHTS_0");
    core::result<attributes> a = readattributes(g, p, src.texcoord, skinned);
    if (!a) return core::failure("mesh '" + mesh + "': " + a.error().text);
    core::result<std::vector<pendingvertex>> v = vertices(node, *a, src, skinned ? skin : nullptr);
    if (!v) return core::failure("mesh '" + mesh + "': " + v.error().text);
    const bool textured = src.image >= 0 && !a->uv.empty();
    const int owner = s.owner[std::size_t(node)];

    // the export's lists, when their groups account for every vertex
    const json lists = tavrikextras(p.extras_json_string);
    std::vector<pendingpolygon> made;
    std::size_t used = 0;
    if (lists.is_object() && lists.contains("polygons") && lists["polygons"].is_array()) {
        for (const json& e : lists["polygons"]) {
            pendingpolygon q;
            std::size_t n = 0;
            if (!e.is_object() || !e.contains("groups") || !e["groups"].is_array()) break;
            bool ok = true;
            for (const json& grp : e["groups"]) {
                ok = ok && grp.is_array() && grp.size() == 2 && grp[0].is_number_integer() &&
                     grp[1].is_number_integer() && grp[0].get<int>() >= -1 &&
                     grp[0].get<int>() <= 3 && grp[1].get<int>() >= 0;
                if (!ok) break;
                q.groups.push_back({grp[0].get<int>(), grp[1].get<int>()});
                n += std::size_t(grp[1].get<int>());
            }
            if (!ok || n > a->count - used) break;
            q.vertices.assign(v->begin() + std::ptrdiff_t(used),
                              v->begin() + std::ptrdiff_t(used + n));
            used += n;
            q.name = dsname(extrastext(e, "name"));
            q.draw = extrasint(e, "draw");
            q.polygon = extrasint(e, "polygon");
            q.visnode = s.ofextras(extrasint(e, "visnode"));
            q.normals = extrasflag(e, "normals") && !a->normal.empty();
            q.colours = extrasflag(e, "colours");
            made.push_back(std::move(q));
        }
        if (used != a->count) made.clear(); // not the export's lists after all
    }
    if (made.empty()) {
        core::result<std::vector<std::array<std::uint32_t, 3>>> t = trianglesof(g, p, a->count);
        if (!t) return core::failure("mesh '" + mesh + "': " + t.error().text);
        pendingpolygon q;
        q.vertices = std::move(*v);
        q.triangles = std::move(*t);
        q.normals = src.lit;
        q.colours = !src.lit;
        if (src.lit && a->normal.empty()) // the glTF's rule: flat normals where none are given
            for (auto& tri : q.triangles) {
                const std::uint32_t first = std::uint32_t(q.vertices.size());
                // in the list's space; a skinned one's lies near model space at rest
                auto at = [&](std::uint32_t i) {
                    return skinned ? q.vertices[i].rest : q.vertices[i].position;
                };
                const glm::dvec3 n =
                    unit(glm::cross(at(tri[1]) - at(tri[0]), at(tri[2]) - at(tri[0])));
                for (int k = 0; k < 3; ++k) {
                    q.vertices.push_back(q.vertices[tri[std::size_t(k)]]);
                    q.vertices.back().normal = n;
                }
                tri = {first, first + 1, first + 2};
            }
        made.push_back(std::move(q));
    }
    for (pendingpolygon& q : made) {
        q.material = p.material;
        q.texcoords = textured;
        q.node = owner;
        if (skinned) {
            const int first = q.vertices.empty() ? -1 : q.vertices[0].matrix;
            const bool single =
                first >= 0 && out.matrices[std::size_t(first)].terms.size() == 1 &&
                std::all_of(q.vertices.begin(), q.vertices.end(),
                            [&](const pendingvertex& x) { return x.matrix == first; });
            q.node = single ? out.matrices[std::size_t(first)].terms[0].first : -1;
            if (single)
                for (pendingvertex& x : q.vertices)
                    x.matrix = -1;
        }
        out.polygons.push_back(std::move(q));
    }
    return {};
}

} // namespace

core::result<pendinggeometry> readgeometry(const tinygltf::Model& g, const scenenodes& s)
{
    reader r{g, s, {}, {}, std::vector<bool>(s.nodes.size())};
    r.out.envelopes.assign(s.nodes.size(), std::nullopt);
    std::map<int, skininfo> skins;
    for (int i : s.order) {
        const tinygltf::Node& node = g.nodes[std::size_t(i)];
        if (node.mesh < 0) continue;
        if (std::size_t(node.mesh) >= g.meshes.size())
            return core::failure("node '" + node.name + "' names a mesh the file lacks");
        const tinygltf::Mesh& mesh = g.meshes[std::size_t(node.mesh)];
        const skininfo* skin = nullptr;
        if (node.skin >= 0) {
            auto at = skins.find(node.skin);
            if (at == skins.end()) {
                core::result<skininfo> k = skinof(g, s, node.skin);
                if (!k) return k.error();
                at = skins.emplace(node.skin, std::move(*k)).first;
            }
            skin = &at->second;
        }
        for (const tinygltf::Primitive& p : mesh.primitives)
            if (core::result<void> done = r.primitive(i, p, skin, mesh.name); !done)
                return done.error();
    }
    return std::move(r.out);
}

} // namespace tavrik::ds
