// Colours, alpha, faces, lighting, texture and sampler of each material. Where the DS does not
// light a material (lights off, or no normals in its lists) its vertex colour is the colour:
// one colour shared by all its vertices becomes the base colour factor, else COLOR_0 carries it.
// A patterned material shows its atlas.
#include "ds/export/materials.h"

#include <optional>

#include "core/widen.h"
#include "ds/export/extras.h"
#include "ds/export/names.h"
#include "ds/export/texturetransform.h"

namespace tavrik::ds
{

namespace
{

// glTF stores filters and wraps as these OpenGL enum numbers.
constexpr int nearest = 9728, clamptoedge = 33071, mirroredrepeat = 33648, repeat = 10497;

int samplerwrap(texwrap w)
{
    // Any wrap other than clamp or mirror ends up as repeat.
    return w == texwrap::clamp ? clamptoedge : w == texwrap::mirror ? mirroredrepeat : repeat;
}

// The index of `value` in `list`, appended when it is not there yet.
int findoradd(json& list, json value)
{
    // Whole JSON values are compared, so equal entries share one index. Entries are only appended,
    // which keeps the indices already handed out valid.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == value) return static_cast<int>(i);
    list.push_back(std::move(value));
    return static_cast<int>(list.size()) - 1;
}

// The texture index of image `image` with the wraps; the sampler filters NEAREST.
int texturefor(gltfbuild& b, int image, texwrap s, texwrap t)
{
    json sampler;
    sampler["magFilter"] = nearest;
    sampler["minFilter"] = nearest;
    sampler["wrapS"] = samplerwrap(s);
    sampler["wrapT"] = samplerwrap(t);
    json texture;
    // The sampler is resolved first because its index is part of the texture's value: the same
    // image with the same wraps then compares equal and is found again.
    texture["sampler"] = findoradd(b.samplers, std::move(sampler));
    texture["source"] = image;
    return findoradd(b.textures, std::move(texture));
}

} // namespace

// Compares each vertex with the first one drawn, exactly. One polygon with normals sets `normals`
// for the whole material. When nothing is drawn the result stays uniform and white with `drawn`
// false, which lookof tests before it uses the colour.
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

materiallook lookof(const scenematerial& mat, const colouring& c, bool lines)
{
    materiallook out;
    // A material that no exported polygon uses is judged by its lights alone, since it has no
    // lists to look for normals in.
    out.unlit = mat.lights == 0 || (c.drawn && !c.normals);
    glm::vec3 base = mat.diffuse;
    // With mixed colours the base is white because glTF multiplies COLOR_0 by the factor; any
    // other base would tint the vertex colours.
    if (out.unlit && c.drawn) base = c.uniform ? c.colour : glm::vec3(1.0f);
    const int alpha = lines ? 31 : mat.alpha; // the edges are drawn opaque
    out.colour = base;
    // The full value 31 has to come out as exactly 1, since addmaterials takes anything below 1 as
    // BLEND.
    out.alpha = core::widen(static_cast<std::uint32_t>(alpha), core::widening::replicate) / 255.0;
    // the DS adds the emission to the lit colour before the texel multiplies it
    if (!out.unlit) out.emission = mat.emission;
    return out;
}

materialset addmaterials(gltfbuild& b, const scene& s, const scenemodel& m,
                         const std::vector<int>& images, const std::vector<bool>& exported,
                         const materialplan& plan, const std::vector<int>& atlases)
{
    materialset set;
    const colouring none = colouringof(m, -1, exported);
    // These polygons get no glTF material, so no factor can hold even a shared colour. COLOR_0 is
    // left out only when all of them are white, which is what glTF's default material shows.
    set.none.colours = none.drawn && !(none.uniform && none.colour == glm::vec3(1.0f));
    for (std::size_t k = 0; k < m.materials.size(); ++k) {
        const scenematerial& mat = m.materials[k];
        // A material beyond the end of the plan counts as not animated.
        const animatedmaterial animated = k < plan.of.size() ? plan.of[k] : animatedmaterial{};
        const colouring c = colouringof(m, static_cast<int>(k), exported);
        const materiallook look = lookof(mat, c, animated.lines);
        materialuse use;
        // glTF draws front faces only unless doubleSided is set, so a back-only material needs its
        // triangles reversed.
        use.flip = mat.back && !mat.front;
        // Must agree with lookof, which makes the base white in just this case.
        use.colours = look.unlit && !c.uniform;
        use.lines = animated.lines;

        std::string mode = look.alpha < 1 || animated.blend ? "BLEND" : "OPAQUE";
        std::optional<json> texinfo;
        alphakind alpha = alphakind::opaque;
        uvtransform transform;
        int texture = -1;
        if (animated.atlas >= 0) {
            const atlasplan& a = plan.atlases[static_cast<std::size_t>(animated.atlas)];
            const auto wrap = [&](int i) {
                return a.spans[static_cast<std::size_t>(i)] ? a.wrap[static_cast<std::size_t>(i)]
                                                            : texwrap::clamp;
            };
            texture =
                texturefor(b, atlases[static_cast<std::size_t>(animated.atlas)], wrap(0), wrap(1));
            bool sheared = false;
            transform = celltransform(a, texstateof(mat), sheared);
            alpha = atlasalpha(a, s.textures);
        } else if (mat.texture >= 0 && images[static_cast<std::size_t>(mat.texture)] >= 0) {
            // A texture whose image is -1 does not get here, and the material is written
            // untextured.
            texture = texturefor(b, images[static_cast<std::size_t>(mat.texture)],
                                 wrapof(mat.repeats, mat.flips), wrapof(mat.repeatt, mat.flipt));
            transform = transformof(texstateof(mat));
            alpha = s.textures[static_cast<std::size_t>(mat.texture)].alpha;
        }
        if (texture >= 0) {
            texinfo = json::object();
            (*texinfo)["index"] = texture;
            if (json t = transformjson(transform, animated.transform); !t.empty()) {
                (*texinfo)["extensions"]["KHR_texture_transform"] = std::move(t);
                b.extensions.insert("KHR_texture_transform");
            }
            use.textured = true;
            if (alpha == alphakind::translucent) mode = "BLEND";
            // A cutout texture does not override BLEND: with a material alpha of about 0.5 the
            // mode stays BLEND, as MASK would lose the translucency.
            if (alpha == alphakind::cutout && mode == "OPAQUE") mode = "MASK";
        }
        json out;
        out["name"] = utf8name(mat.name);
        json& pbr = out["pbrMetallicRoughness"];
        pbr["baseColorFactor"] = {look.colour.r, look.colour.g, look.colour.b, look.alpha};
        if (texinfo) pbr["baseColorTexture"] = *texinfo;
        // glTF's default is 1, fully metallic, so the 0 has to be written.
        pbr["metallicFactor"] = 0;
        pbr["roughnessFactor"] = 1;
        // An animated emission is written even when it is zero at rest, so that the property
        // exists for its channel.
        if (!look.unlit && (look.emission != glm::vec3(0.0f) || animated.emission)) {
            out["emissiveFactor"] = {look.emission.r, look.emission.g, look.emission.b};
            // The texel multiplies the emission too, so the same texture and transform serve here.
            if (texinfo) out["emissiveTexture"] = *texinfo;
            use.emissive = texinfo.has_value();
        }
        if (mode != "OPAQUE") out["alphaMode"] = mode;
        if (mode == "MASK") out["alphaCutoff"] = 0.5;
        if (mat.front && mat.back) out["doubleSided"] = true;
        out["extras"][extras::key] = extras::material(mat, k);
        if (look.unlit) {
            out["extensions"]["KHR_materials_unlit"] = json::object();
            b.extensions.insert("KHR_materials_unlit");
        }
        b.materials.push_back(std::move(out));
        // Counted from the document's list, not from `k`: with two materials already there, the
        // first one here gets index 2.
        use.index = static_cast<int>(b.materials.size()) - 1;
        // One entry per pass, in order, because materialset::use indexes `of` by the scene
        // material.
        set.of.push_back(use);
    }
    return set;
}

} // namespace tavrik::ds
