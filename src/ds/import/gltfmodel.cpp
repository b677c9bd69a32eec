// The materials in the extras' order (then the glTF's), the scale from the largest coordinate,
// each vertex rounded to its fields, the lists as the extras cut them or joined into strips,
// and the draws in the extras' order.
#include "ds/import/gltfmodel.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "ds/export/decompose.h"
#include "ds/import/gltfmaterials.h"
#include "ds/import/materialsection.h"
#include "ds/import/namer.h"
#include "ds/import/strips.h"

namespace tavrik::ds
{

namespace
{

// The shortest form with up to six significant digits, for the messages only: 0.0625 stays
// "0.0625" where std::to_string would pad it with zeros.
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The position scale that holds `largest` (fx32), trying `wanted` first; none when none does.
std::optional<std::int32_t> scalefor(double largest, std::optional<std::int32_t> wanted)
{
    // Positions are 16-bit with 12 fraction bits. A coordinate of 10 at scale 1 would be 40960,
    // too large; at scale 2 it is 20480 and fits. An infinite or NaN value fits no scale.
    auto holds = [&](double scale) { return std::round(largest / scale * 4096) <= 32767; };
    // a scale whose inverse the header cannot hold would undo the scale badly
    if (wanted && *wanted >= 1 && *wanted <= 4096 * 4096 && holds(*wanted / 4096.0)) return wanted;
    // The powers of two run upwards from 1/4096 to 4096, so the first that fits is the smallest
    // and leaves the finest steps.
    for (int e = -12; e <= 12; ++e)
        if (holds(std::ldexp(1.0, e))) return std::int32_t(std::ldexp(4096.0, e));
    return std::nullopt;
}

struct materials {
    std::vector<scenematerial> list;
    std::map<int, int> of;       // glTF material to DS material
    std::map<int, bool> colours; // glTF material: its lists set the vertex colours
};

// Collects the materials to write, sorts them, and makes each one in that order. The names and
// polygon ids are handed out along the way, so the sort has to come first.
materials makematerials(const tinygltf::Model& g, const pendinggeometry& geo,
                        const std::map<int, imagebinding>& images,
                        std::vector<core::diagnostic>& notes)
{
    // the extras' order first, then the glTF's, the primitives without one last
    std::vector<std::pair<long, int>> order;
    for (const pendingpolygon& p : geo.polygons) {
        const materialsource src = sourceof(g, p.material);
        // Without an index from the export the key starts at 100000, which puts the material after
        // the recorded ones; LONG_MAX puts the primitives without a material last. One material
        // always gets the same key, so it enters the list once.
        long key = p.material < 0 ? LONG_MAX : 100000 + p.material;
        if (src.extras.is_object() && src.extras.contains("index") &&
            src.extras["index"].is_number_integer())
            key = src.extras["index"].get<long>();
        const std::pair<long, int> k{key, p.material};
        if (std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
    }
    // with the export's records, every material of the model's run of them, those that only
    // draws left out use too
    for (std::size_t k = 0, n = order.size(); k < n; ++k) {
        const int used = order[k].second;
        if (used < 0 || order[k].first >= 100000) continue;
        // A material's place in the glTF less its recorded index is where its run starts: material
        // 7 with index 2 belongs to a run from 5. The loop then adds materials while their indices
        // keep counting up from there.
        const int start = used - int(order[k].first);
        for (int i = std::max(start, 0); std::size_t(i) < g.materials.size(); ++i) {
            const materialsource src = sourceof(g, i);
            if (!src.extras.is_object() || !src.extras.contains("index") ||
                src.extras["index"] != i - start)
                break;
            const std::pair<long, int> key{long(i - start), i};
            if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
        }
        // Only the run of the first recorded material found is filled in.
        break;
    }
    std::sort(order.begin(), order.end());
    materials out;
    namer names{"material", notes};
    int id = 0;
    for (const auto& [key, index] : order) {
        const materialsource src = sourceof(g, index);
        std::optional<glm::vec3> uniform;
        bool mixed = false;
        for (const pendingpolygon& p : geo.polygons)
            if (p.material == index)
                for (const pendingvertex& v : p.vertices) {
                    // Colours are compared at the DS's 15 bits, so differences it cannot show do
                    // not count. `mixed` stops a later vertex from starting `uniform` again after
                    // two colours have differed.
                    const glm::vec3 c(v.colour);
                    if (!uniform && !mixed) uniform = c;
                    if (uniform && colour15(*uniform) != colour15(c)) {
                        uniform.reset();
                        mixed = true;
                    }
                }
        const auto bound = images.find(src.image);
        const bool textured = bound != images.end();
        // An image without a binding gives a size of 0, which makes buildmodel drop the texture
        // coordinates too.
        scenematerial m = makematerial(g, index, src, uniform, textured ? bound->second.width : 0,
                                       textured ? bound->second.height : 0);
        // The names under which the image was bound replace those that the extras gave.
        if (textured) {
            m.texname = bound->second.texname;
            m.palname = bound->second.palname;
        }
        m.name = names(m.name, out.list.size());
        if (!src.extras.is_object()) {
            // each translucent material an id of its own, so that they blend over each other
            const bool blend = index >= 0 && std::size_t(index) < g.materials.size() &&
                               g.materials[std::size_t(index)].alphaMode == "BLEND";
            // The ids run from 1 to 63, then the 64th such material gets 0 and the count goes
            // round again.
            if (blend) m.polygonid = ++id % 64;
            // The lists carry colours only for an unlit material whose vertices differ in colour;
            // otherwise the lighting or the material gives the colour.
            out.colours[index] = !src.lit && !m.vertexdiffuse;
        }
        out.of[index] = int(out.list.size());
        out.list.push_back(std::move(m));
    }
    return out;
}

// The clamp is done on the double, since converting one out of range to an integer is undefined.
// NaN and infinity become 0.
std::int32_t rounded(double v, double low, double high)
{
    return std::isfinite(v) ? std::int32_t(std::clamp(std::round(v), low, high)) : 0;
}

// The 10-bit normal nearest in direction to the unit vector `n`: the DS's lists hold normals
// a little short of unit length, and of the lengths tried the one that gives back the
// direction best is kept (a normal of the export comes back as it was).
std::array<std::int32_t, 3> normal10(const glm::dvec3& n)
{
    std::array<std::int32_t, 3> best{};
    double nearest = -2;
    for (int length = 512; length >= 480; --length) {
        std::array<std::int32_t, 3> v;
        for (int c = 0; c < 3; ++c)
            v[std::size_t(c)] = rounded(n[c] * length, -512, 511);
        const glm::dvec3 d(v[0], v[1], v[2]);
        const double l = glm::length(d);
        // A zero normal has no direction and scores -1, still above the starting -2, so the result
        // is zero as well.
        const double cosine = l > 0 ? glm::dot(d, n) / l : -1;
        // The small margin keeps the longer of two equally good lengths: (0, 0, 1) is exact at
        // once as (0, 0, 511) and no shorter one replaces it.
        if (cosine > nearest + 1e-12) {
            nearest = cosine;
            best = v;
        }
    }
    return best;
}

} // namespace

// The materials come first because their texture sizes scale the coordinates, then one position
// scale for the whole model, then the polygons with a draw each. Both are put in the export's
// order only at the end. It fails when no scale holds the positions or a texture coordinate is out
// of range.
core::result<modelrecord> buildmodel(const tinygltf::Model& g, const scenenodes& s,
                                     const pendinggeometry& geo,
                                     const std::map<int, imagebinding>& images,
                                     std::vector<core::diagnostic>& notes)
{
    modelrecord m;
    m.name = s.name;
    m.scalingrule = s.scalingrule;
    m.nodes = s.nodes;
    materials mats = makematerials(g, geo, images, notes);
    m.materials = mats.list;

    // An infinite coordinate ends up here and fails below. A NaN is passed over, because it
    // compares false in std::max, and is later rounded to 0.
    double largest = 0;
    for (const pendingpolygon& p : geo.polygons)
        for (const pendingvertex& v : p.vertices)
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(v.position[c]));
    const std::optional<std::int32_t> scale = scalefor(largest, s.posscale);
    if (!scale || !std::isfinite(largest))
        return core::failure("a vertex lies " + number(largest) +
                             " units from the origin of the node that draws it: the DS holds 8 "
                             "times its position scale, at most 4096");
    if (s.posscale && *scale != *s.posscale)
        notes.push_back(core::warning("the position scale " + number(*s.posscale / 4096.0) +
                                      " no longer holds every vertex: " + number(*scale / 4096.0) +
                                      " is taken"));
    m.posscale = *scale;
    // At scale 2 this is 2048 steps per unit, so a coordinate of 10 is stored as 20480.
    const double step = 4096.0 / (*scale / 4096.0); // fixed-point steps per unit

    namer names{"polygon", notes};
    std::vector<std::pair<int, int>> order; // the extras' draw, the polygon
    std::vector<int> polygonplace;          // per polygon: the extras' place in the dictionary
    for (const pendingpolygon& p : geo.polygons) {
        // makematerials entered the material of every polygon, -1 included, so the lookup finds
        // it.
        const int material = mats.of.at(p.material);
        const scenematerial& mat = m.materials[std::size_t(material)];
        polygonrecord r;
        r.name = names(p.name, m.polygons.size());
        r.normals = p.normals;
        r.texcoords = p.texcoords && mat.texwidth > 0 && mat.texheight > 0;
        // Polygons with the export's groups keep their own flag. For the others, a material made
        // from a record has no entry in the map and reads as false.
        r.colours = p.groups.empty() ? mats.colours[p.material] : p.colours;
        std::vector<listvertex> vertices;
        for (const pendingvertex& v : p.vertices) {
            listvertex q;
            for (int c = 0; c < 3; ++c)
                q.position[std::size_t(c)] = rounded(v.position[c] * step, -32768, 32767);
            if (r.normals) q.normal = normal10(v.normal);
            if (r.texcoords) {
                // Coordinates are in sixteenths of a texel: u = 1 on a texture 64 wide is 1024.
                // The negated test below also turns NaN away.
                const glm::dvec2 st = v.uv * 16.0 * glm::dvec2(mat.texwidth, mat.texheight);
                if (!(std::abs(st.x) <= 32767 && std::abs(st.y) <= 32767))
                    return core::failure(
                        "polygon '" + r.name + "': its texture coordinates reach (" +
                        number(v.uv.x) + ", " + number(v.uv.y) + ") on a " +
                        std::to_string(mat.texwidth) + "x" + std::to_string(mat.texheight) +
                        " texture: the DS holds 2048 texels each way");
                q.texcoord = {rounded(st.x, -32768, 32767), rounded(st.y, -32768, 32767)};
            }
            if (r.colours) q.colour = colour15(glm::vec3(v.colour));
            q.matrix = v.matrix;
            vertices.push_back(q);
        }
        if (!p.groups.empty()) {
            // The groups take the vertices in order, each starting where the last ended, so their
            // counts together must not exceed the number of vertices.
            std::size_t at = 0;
            for (const auto& [primitive, count] : p.groups) {
                listgroup grp{primitive, {}};
                grp.vertices.assign(vertices.begin() + std::ptrdiff_t(at),
                                    vertices.begin() + std::ptrdiff_t(at + std::size_t(count)));
                at += std::size_t(count);
                r.groups.push_back(std::move(grp));
            }
        } else {
            // The rest positions go along because vertices under different matrices have positions
            // in different spaces; at rest they share the model's.
            std::vector<glm::dvec3> rest;
            for (const pendingvertex& v : p.vertices)
                rest.push_back(v.rest);
            r.groups = joinstrips(vertices, p.triangles, rest);
        }
        // A polygon left without groups is skipped before anything is recorded, so draws, polygons
        // and places stay parallel: entry i of each belongs to the same polygon.
        if (r.groups.empty()) continue;
        order.push_back({p.draw >= 0 ? p.draw : INT_MAX, int(m.polygons.size())});
        polygonplace.push_back(p.polygon);
        drawrecord d;
        d.polygon = int(m.polygons.size());
        d.material = material;
        d.node = p.node;
        d.visnode = p.visnode;
        m.draws.push_back(d);
        m.polygons.push_back(std::move(r));
    }
    // The stable sort keeps file order among the draws without a place, which all have INT_MAX as
    // their key. The loop below still finds a draw by its polygon's old index, so it must run
    // before the polygons are renumbered.
    std::stable_sort(order.begin(), order.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<drawrecord> draws;
    for (const auto& [key, polygon] : order)
        draws.push_back(m.draws[std::size_t(polygon)]);
    m.draws = std::move(draws);
    // the polygons in the export's order, where it gave one
    std::vector<std::pair<int, int>> place; // its place, the polygon
    for (std::size_t i = 0; i < m.polygons.size(); ++i)
        place.push_back({polygonplace[i] >= 0 ? polygonplace[i] : INT_MAX, int(i)});
    std::stable_sort(place.begin(), place.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    // Maps old index to new: with places 2, none and 0 the polygons come out as 2, 0, 1, and this
    // holds {1, 2, 0}.
    std::vector<int> newindex(m.polygons.size());
    std::vector<polygonrecord> polygons;
    for (const auto& [key, polygon] : place) {
        newindex[std::size_t(polygon)] = int(polygons.size());
        polygons.push_back(std::move(m.polygons[std::size_t(polygon)]));
    }
    m.polygons = std::move(polygons);
    // The draws still hold the old indices here; without this step they would draw other polygons
    // once the order has changed.
    for (drawrecord& d : m.draws)
        d.polygon = newindex[std::size_t(d.polygon)];

    // A draw without a node takes its matrices from its vertices, and only then does the model
    // need the skin matrices and envelopes.
    const bool skinned =
        std::any_of(m.draws.begin(), m.draws.end(), [](const drawrecord& d) { return d.node < 0; });
    if (skinned) {
        m.matrices = geo.matrices;
        for (std::size_t n = 0; n < m.nodes.size(); ++n) {
            // The envelopes must match the nodes one to one. A node without one from the skins
            // gets the inverse of its own world matrix, or the identity if that cannot be
            // inverted.
            const glm::dmat4 inverse = affineinverse(s.dsworld[n]).value_or(glm::dmat4(1.0));
            m.envelopes.push_back(
                geo.envelopes[n].value_or(enveloperecord{inverse, glm::dmat3(inverse)}));
        }
    }
    return m;
}

} // namespace tavrik::ds
