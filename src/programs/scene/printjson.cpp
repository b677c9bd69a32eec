// The JSON document of tavrik-scene --json, with nlohmann-json: numbers in the lines' shortest
// form, counts and indexes as integers, -1 indexes as null.
#include "programs/scene/printjson.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "core/numbers.h"
#include "core/printable.h"
#include "ds/anim/readanim.h"
#include "ds/export/names.h"
#include "ds/scene/animate.h"
#include "programs/scene/printscene.h"

namespace tavrik::programs
{

using namespace ds;
using json = nlohmann::ordered_json;

namespace
{

// The float as the lines print it, so that the document's text shows the same digits.
double number(float v)
{
    // Going through the text matters: 0.1f widened straight to double would be written as
    // 0.10000000149011612, while "0.1" read back as a double is written as 0.1.
    return std::strtod(core::shortfloat(v).c_str(), nullptr);
}

json triple(glm::vec3 v)
{
    return json::array({number(v.x), number(v.y), number(v.z)});
}

// Index 0 is a real index and stays 0; only negative ones become null.
json ornull(int i)
{
    return i < 0 ? json(nullptr) : json(i);
}

json countsof(const counts& c)
{
    return {{"vertices", c.vertices}, {"triangles", c.triangles}, {"quads", c.quads}};
}

json boxof(glm::vec3 min, glm::vec3 max)
{
    return {{"min", triple(min)}, {"max", triple(max)}};
}

json node(const scenemodel& m, std::size_t i)
{
    const scenenode& n = m.nodes[i];
    // A parent index outside the node list is written as null, like that of a root, so a reader
    // can use any number found here as an index into "nodes".
    const bool parent = n.parent >= 0 && static_cast<std::size_t>(n.parent) < m.nodes.size();
    return {{"index", i},
            {"name", utf8name(n.name)},
            {"parent", parent ? json(n.parent) : json(nullptr)},
            {"position", triple(glm::vec3(n.world[3]))},
            {"billboard", n.board == billboard::full    ? "full"
                          : n.board == billboard::yaxis ? "about y"
                                                        : "none"},
            {"compensates", n.compensate},
            {"placed", n.placed}};
}

// Where a material's texture coordinates come from, by its texture parameters' mode.
constexpr const char* coordinatesnames[] = {"given", "matrix", "normals", "positions"};

// The texture takes one of three forms: null when the material names none, a name with "found"
// false when it names one that was not found, and the full record when `texture` points into the
// scene's list. The index is tested first, so a found texture goes by its own name and not by the
// material's.
json material(const scene& s, const scenemodel& m, std::size_t i)
{
    const scenematerial& mat = m.materials[i];
    json texture = nullptr;
    if (mat.texture >= 0) {
        const scenetexture& t = s.textures[static_cast<std::size_t>(mat.texture)];
        // The mode is masked to its low two bits, which keeps it within the four names: 5 reads as
        // 1, "matrix". Wrapping is worked out for each axis from its own repeat and flip settings.
        texture = {{"name", utf8name(t.texname)},
                   {"palette", t.palname.empty() ? json(nullptr) : json(utf8name(t.palname))},
                   {"found", true},
                   {"width", t.img.width},
                   {"height", t.img.height},
                   {"s", wrapname(wrapof(mat.repeats, mat.flips))},
                   {"t", wrapname(wrapof(mat.repeatt, mat.flipt))},
                   {"matrix", mat.texmatrix},
                   {"coordinates", coordinatesnames[mat.texgen & 3]}};
    } else if (!mat.texname.empty()) {
        texture = {{"name", utf8name(mat.texname)}, {"found", false}};
    }
    // "wireframe" is derived from the alpha: 0 does not mean invisible here but drawn as lines.
    return {{"index", i},
            {"name", utf8name(mat.name)},
            {"diffuse", triple(mat.diffuse)},
            {"ambient", triple(mat.ambient)},
            {"specular", triple(mat.specular)},
            {"emission", triple(mat.emission)},
            {"alpha", mat.alpha},
            {"wireframe", mat.alpha == 0},
            {"lights", mat.lights != 0},
            {"faces", facesname(mat)},
            {"texture", texture}};
}

json polygon(const scenemodel& m, const scenepolygon& p)
{
    json j = {{"index", p.polygon}, {"name", utf8name(p.name)}, {"material", ornull(p.material)}};
    // The order decides: a polygon with a node is "node" even if it is also marked skinned, and
    // node 0 counts as one. "node" and "skin" are written only in their own case, so readers must
    // look at "movedby" first.
    if (p.node >= 0) {
        j["movedby"] = "node";
        j["node"] = p.node;
    } else if (p.skinned) {
        j["movedby"] = "skin";
        j["skin"] = skinnodes(m, p);
    } else {
        // With neither a node nor a skin, the vertex list tells an empty polygon from one moved by
        // several nodes.
        j["movedby"] = p.vertices.empty() ? "no vertices" : "several nodes";
    }
    j["triangles"] = p.triangles;
    j["quads"] = p.quads;
    return j;
}

// Keys come out in the order they are set here, as ordered_json keeps it. Counts and boxes are
// given twice, as found in the drawn geometry and as the header records them, so that a script can
// compare them.
json model(const scene& s, const scenemodel& m, bool vertices, const std::string& texturesfrom)
{
    json j = {{"index", m.index},
              {"name", utf8name(m.name)},
              {"texturesfrom", texturesfrom.empty() ? json(nullptr) : json(texturesfrom)}};
    j["nodes"] = json::array();
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        j["nodes"].push_back(node(m, i));
    j["materials"] = json::array();
    for (std::size_t i = 0; i < m.materials.size(); ++i)
        j["materials"].push_back(material(s, m, i));
    j["polygons"] = json::array();
    // Hidden polygons are left out, but the others keep their own index: with polygon 1 hidden, 0
    // and 2 are listed, so the place in this array is not the index.
    for (const scenepolygon& p : m.polygons)
        if (!p.hidden) j["polygons"].push_back(polygon(m, p));
    j["counted"] = countsof(m.counted);
    j["hidden"] = countsof(m.hidden);
    j["header"] = countsof(m.header);
    j["countsdiffer"] = countsdiffer(m);
    // A model may have no box of its own, which gives null; the header's box is written in any
    // case.
    j["box"] = m.box ? boxof(m.box->min, m.box->max) : json(nullptr);
    j["headerbox"] = boxof(m.headerbox.min, m.headerbox.max);
    // Without the flag the key is absent, not an empty array. The positions form one flat list in
    // polygon order, without those of hidden polygons.
    if (vertices) {
        j["vertices"] = json::array();
        for (const scenepolygon& p : m.polygons)
            for (const scenevertex& v : p.vertices)
                if (!p.hidden) j["vertices"].push_back(triple(v.position));
    }
    return j;
}

// With the models it plays on, and how each pairing matched ("name" or "fit") in `by`.
template <class A>
json animation(const scene& s, const animfile& f, const A& a, animkind kind, bool byfit)
{
    // The two arrays run side by side and must grow together: "playson" [0, 2] with "by" ["name",
    // "fit"] says that model 2 was matched by fit.
    json models = json::array(), by = json::array();
    for (const scenemodel& m : s.models) {
        const match how = matchof(m, a, byfit);
        if (how == match::none) continue;
        models.push_back(m.index);
        by.push_back(how == match::name ? "name" : "fit");
    }
    // The path goes in as it is, unlike the name; bytes that are no UTF-8 are dealt with in
    // printjson.
    return {{"kind", core::infoof(kind).words}, {"name", utf8name(a.name)}, {"file", f.path},
            {"frames", a.framecount},           {"playson", models},        {"by", by}};
}

// The nodes an animation drives (`driven`), named as the first model it plays on names them.
template <class A>
json drivennodes(const scene& s, const A& a, bool byfit, const std::vector<bool>& driven)
{
    // Null when the animation plays on no model; every node name below is then null as well.
    const scenemodel* m = nullptr;
    for (const scenemodel& candidate : s.models)
        if (matchof(candidate, a, byfit) != match::none && !m) m = &candidate;
    json nodes = json::array();
    for (std::size_t i = 0; i < driven.size(); ++i) {
        if (!driven[i]) continue;
        // The index is written even where the model has no such node, so that nothing the
        // animation drives is lost from the list.
        nodes.push_back({{"index", i},
                         {"name", m && i < m->nodes.size() ? json(utf8name(m->nodes[i].name))
                                                           : json(nullptr)}});
    }
    return nodes;
}

template <class A> json drivenmaterials(const A& a)
{
    json names = json::array();
    for (const auto& e : a.materials)
        names.push_back(utf8name(e.material));
    return names;
}

} // namespace

json scenejson(const scene& s, const std::vector<animfile>& files, bool vertices,
               const std::string& texturesfrom, bool byfit)
{
    // Both arrays exist from the start, so a scene without animations still has an empty
    // "animations" and scripts need not test for the key.
    json doc = {{"models", json::array()}, {"animations", json::array()}};
    for (const scenemodel& m : s.models)
        doc["models"].push_back(model(s, m, vertices, texturesfrom));
    // This refers into `doc`, whose members ordered_json keeps in a vector: a new key added to
    // `doc` while it is in use could leave it dangling.
    json& anims = doc["animations"];
    for (const animfile& f : files) {
        for (const jointanim& a : f.joints) {
            anims.push_back(animation(s, f, a, animkind::joint, byfit));
            // Every node gets an entry so that places match node indexes; bit 0 of the flags set
            // means not driven.
            std::vector<bool> driven;
            for (const nodetracks& n : a.nodes)
                driven.push_back(!(n.flags & 1));
            // Added to the entry just pushed, so it must directly follow its push_back.
            anims.back()["nodes"] = drivennodes(s, a, byfit, driven);
        }
        for (const patternanim& a : f.patterns) {
            anims.push_back(animation(s, f, a, animkind::pattern, byfit));
            anims.back()["materials"] = drivenmaterials(a);
        }
        for (const srtanim& a : f.srts) {
            anims.push_back(animation(s, f, a, animkind::srt, byfit));
            anims.back()["materials"] = drivenmaterials(a);
        }
        for (const materialanim& a : f.materials) {
            anims.push_back(animation(s, f, a, animkind::material, byfit));
            anims.back()["materials"] = drivenmaterials(a);
        }
        for (const visibilityanim& a : f.visibilities) {
            anims.push_back(animation(s, f, a, animkind::visibility, byfit));
            // Every node up to the animation's count is given as driven.
            anims.back()["nodes"] = drivennodes(
                s, a, byfit, std::vector<bool>(static_cast<std::size_t>(a.nodecount), true));
        }
    }
    return doc;
}

// The indent of -1 puts the whole document on one line. Without the replace handler, dump would
// throw on a string that is not UTF-8 and nothing would be printed.
void printjson(std::FILE* out, const json& doc)
{
    // a path that is no UTF-8 keeps its other characters
    const std::string text =
        core::printablejson(doc.dump(-1, ' ', false, json::error_handler_t::replace));
    std::fprintf(out, "%s\n", text.c_str());
}

} // namespace tavrik::programs
