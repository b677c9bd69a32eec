// The extras' members from the scene's records, in the files' own fixed point.
#include "ds/export/extras.h"

#include <cmath>

#include "ds/export/names.h"

namespace tavrik::ds::extras
{

namespace
{

// Twelve fraction bits: 1.0 gives 4096 and -0.25 gives -1024. The product is taken in double and
// rounded to nearest, so a float that holds n/4096 exactly gives back n.
long fx(float v)
{
    return std::lround(double(v) * 4096);
}

// Five bits a channel, the first component lowest: (1, 0.5, 0) gives 31, 16 and 0, so 31 + (16 <<
// 5) = 543. Components must lie in 0 to 1: nothing is clamped, and a larger one would reach into
// the next channel's bits.
long five(const glm::vec3& c)
{
    long out = 0;
    for (int i = 0; i < 3; ++i)
        out |= std::lround(double(c[i]) * 31) << (5 * i);
    return out;
}

} // namespace

json node(const scenemodel& m, std::size_t k)
{
    const scenenode& n = m.nodes[k];
    json out;
    out["node"] = k;
    out["parent"] = n.parent;
    const nodetransform& t = n.rest;
    out["translation"] = {fx(t.translation.x), fx(t.translation.y), fx(t.translation.z)};
    json r = json::array();
    for (int i = 0; i < 3; ++i) // stored row i is column i of the column-vector form
        for (int j = 0; j < 3; ++j)
            r.push_back(fx(t.rotation[i][j]));
    out["rotation"] = std::move(r);
    out["scale"] = {fx(t.scale.x), fx(t.scale.y), fx(t.scale.z)};
    // These three keys are written only where they apply, so a reader takes a missing key as no
    // billboard, no compensation and a visible node.
    if (n.board != billboard::none) out["billboard"] = n.board == billboard::full ? "full" : "y";
    if (n.compensate) out["compensates"] = true;
    if (!n.visible) out["hidden"] = true;
    return out;
}

json part(const char* part, int of)
{
    return {{"part", part}, {"of", of}};
}

// The tests go from left to right: a value that is no object is refused first, and a key must
// exist before the const [] may read it. A "node" that is missing or no integer lets "of" have its
// turn.
int dsnodeof(const json& e)
{
    for (const char* k : {"node", "of"})
        if (e.is_object() && e.contains(k) && e[k].is_number_integer()) return e[k].get<int>();
    return -1;
}

json model(const scenemodel& m)
{
    return {{"model", m.index}, {"posscale", fx(m.posscale)}, {"scalingrule", m.scalingrule}};
}

json material(const scenematerial& mat, std::size_t index)
{
    json out;
    out["index"] = index;
    out["diffuse"] = five(mat.diffuse);
    out["ambient"] = five(mat.ambient);
    out["specular"] = five(mat.specular);
    out["emission"] = five(mat.emission);
    out["vertexdiffuse"] = mat.vertexdiffuse;
    out["shininess"] = mat.shininess;
    out["lights"] = mat.lights;
    out["mode"] = mat.mode;
    out["front"] = mat.front;
    out["back"] = mat.back;
    out["alpha"] = mat.alpha;
    out["polygonid"] = mat.polygonid;
    out["fog"] = mat.fog;
    out["texgen"] = mat.texgen;
    out["repeat"] = {mat.repeats, mat.repeatt};
    out["flip"] = {mat.flips, mat.flipt};
    out["size"] = {mat.texwidth, mat.texheight};
    if (!mat.texname.empty()) out["texture"] = utf8name(mat.texname);
    if (!mat.palname.empty()) out["palette"] = utf8name(mat.palname);
    // The effect and texture matrices have no key when the material has none. Entry (column c, row
    // r) of the effect lands at 4 * c + r.
    if (mat.effect) {
        json e = json::array();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                e.push_back(fx((*mat.effect)[c][r]));
        out["effect"] = std::move(e);
    }
    if (mat.texmatrix)
        out["texmatrix"] = {{"scale", {fx(mat.texscale.x), fx(mat.texscale.y)}},
                            {"rotation", {fx(mat.texsin), fx(mat.texcos)}},
                            {"translation", {fx(mat.textranslation.x), fx(mat.textranslation.y)}}};
    return out;
}

json polygon(const scenepolygon& p, std::size_t draw)
{
    // Made as an array at once, so that a polygon without groups gives [] and not null.
    json groups = json::array();
    for (const auto& [primitive, count] : p.groups)
        groups.push_back({primitive, count});
    return {{"polygon", p.polygon},   {"name", utf8name(p.name)},    {"draw", draw},
            {"visnode", p.visnode},   {"groups", std::move(groups)}, {"normals", p.hasnormals},
            {"colours", p.hascolours}};
}

json image(const scenetexture& t)
{
    json out{{"texture", utf8name(t.texname)}, {"format", t.format}};
    if (!t.palname.empty()) out["palette"] = utf8name(t.palname);
    return out;
}

} // namespace tavrik::ds::extras
