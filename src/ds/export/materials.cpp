// Colours, alpha, faces, lighting, texture and sampler of each material. Where the DS does not
// light a material (lights off, or no normals in its lists) its vertex colour is the colour:
// one colour shared by all its vertices becomes the base colour factor, else COLOR_0 carries it.
#include "ds/export/materials.h"

#include <cmath>
#include <optional>

#include "core/widen.h"
#include "ds/export/names.h"

namespace tavrik::ds
{

namespace
{

constexpr int nearest = 9728, clamptoedge = 33071, mirroredrepeat = 33648, repeat = 10497;

int samplerwrap(texwrap w)
{
    return w == texwrap::clamp ? clamptoedge : w == texwrap::mirror ? mirroredrepeat : repeat;
}

// The index of `value` in `list`, appended when it is not there yet.
int findoradd(json& list, json value)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == value) return static_cast<int>(i);
    list.push_back(std::move(value));
    return static_cast<int>(list.size()) - 1;
}

// The colour of every vertex the material draws, when they share one.
struct colouring {
    bool drawn = false, normals = false, uniform = true;
    glm::vec3 colour{1.0f};
};

colouring colouringof(const scenemodel& m, int material, const std::vector<bool>& exported)
{
    colouring c;
    for (std::size_t i = 0; i < m.polygons.size(); ++i) {
        const scenepolygon& p = m.polygons[i];
        if (p.material != material || p.vertices.empty() || !exported[i]) continue;
        c.normals = c.normals || p.hasnormals;
        for (const scenevertex& v : p.vertices) {
            if (!c.drawn) c.colour = v.colour;
            c.drawn = true;
            if (v.colour != c.colour) c.uniform = false;
        }
    }
    return c;
}

// uv' = translation + R · (scale · uv) with R = [[cos, -sin], [sin, cos]]; the extension's
// rotation turns the other way, and a sine and cosine of another length scale as well.
std::optional<json> texturetransform(const scenematerial& mat)
{
    if (!mat.texmatrix) return std::nullopt;
    json t = json::object();
    if (mat.textranslation != glm::vec2(0.0f))
        t["offset"] = {mat.textranslation.x, mat.textranslation.y};
    const double length = std::hypot(double(mat.texsin), double(mat.texcos));
    const double angle = length > 0 ? std::atan2(-double(mat.texsin), double(mat.texcos)) : 0;
    if (angle != 0) t["rotation"] = angle;
    const glm::dvec2 scale = glm::dvec2(mat.texscale) * length;
    if (scale != glm::dvec2(1.0)) t["scale"] = {scale.x, scale.y};
    if (t.empty()) return std::nullopt;
    return t;
}

} // namespace

materialset addmaterials(gltfbuild& b, const scene& s, const scenemodel& m,
                         const std::vector<int>& images, const std::vector<bool>& exported)
{
    materialset set;
    const colouring none = colouringof(m, -1, exported);
    set.none.colours = none.drawn && !(none.uniform && none.colour == glm::vec3(1.0f));
    for (std::size_t k = 0; k < m.materials.size(); ++k) {
        const scenematerial& mat = m.materials[k];
        const colouring c = colouringof(m, static_cast<int>(k), exported);
        const bool unlit = mat.lights == 0 || (c.drawn && !c.normals);
        materialuse use;
        use.flip = mat.back && !mat.front;
        use.colours = unlit && !c.uniform;
        glm::vec3 base = mat.diffuse;
        if (unlit && c.drawn) base = c.uniform ? c.colour : glm::vec3(1.0f);
        const int alpha = mat.alpha == 0 ? 31 : mat.alpha; // 0 draws outlines: kept opaque

        std::string mode = alpha < 31 ? "BLEND" : "OPAQUE";
        std::optional<json> texinfo;
        if (mat.texture >= 0 && images[static_cast<std::size_t>(mat.texture)] >= 0) {
            const scenetexture& tex = s.textures[static_cast<std::size_t>(mat.texture)];
            json sampler;
            sampler["magFilter"] = nearest;
            sampler["minFilter"] = nearest;
            sampler["wrapS"] = samplerwrap(wrapof(mat.repeats, mat.flips));
            sampler["wrapT"] = samplerwrap(wrapof(mat.repeatt, mat.flipt));
            json texture;
            texture["sampler"] = findoradd(b.samplers, std::move(sampler));
            texture["source"] = images[static_cast<std::size_t>(mat.texture)];
            texinfo = json::object();
            (*texinfo)["index"] = findoradd(b.textures, std::move(texture));
            if (std::optional<json> t = texturetransform(mat)) {
                (*texinfo)["extensions"]["KHR_texture_transform"] = std::move(*t);
                b.extensions.insert("KHR_texture_transform");
            }
            use.textured = true;
            if (tex.alpha == alphakind::translucent) mode = "BLEND";
            if (tex.alpha == alphakind::cutout && mode == "OPAQUE") mode = "MASK";
        }
        json out;
        out["name"] = utf8name(mat.name);
        json& pbr = out["pbrMetallicRoughness"];
        pbr["baseColorFactor"] = {
            base.r, base.g, base.b,
            core::widen(static_cast<std::uint32_t>(alpha), core::widening::replicate) / 255.0};
        if (texinfo) pbr["baseColorTexture"] = *texinfo;
        pbr["metallicFactor"] = 0;
        pbr["roughnessFactor"] = 1;
        // the DS adds the emission to the lit colour before the texel multiplies it
        if (!unlit && mat.emission != glm::vec3(0.0f)) {
            out["emissiveFactor"] = {mat.emission.r, mat.emission.g, mat.emission.b};
            if (texinfo) out["emissiveTexture"] = *texinfo;
        }
        if (mode != "OPAQUE") out["alphaMode"] = mode;
        if (mode == "MASK") out["alphaCutoff"] = 0.5;
        if (mat.front && mat.back) out["doubleSided"] = true;
        if (unlit) {
            out["extensions"]["KHR_materials_unlit"] = json::object();
            b.extensions.insert("KHR_materials_unlit");
        }
        b.materials.push_back(std::move(out));
        use.index = static_cast<int>(b.materials.size()) - 1;
        set.of.push_back(use);
    }
    return set;
}

} // namespace tavrik::ds
