// The export's record of a material read back field by field; a material from elsewhere mapped
// the way the export maps a DS material to glTF, backwards.
#include "ds/import/gltfmaterials.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "ds/import/gltfnodes.h"
#include "ds/import/gltfread.h"

namespace tavrik::ds
{

namespace
{

using json = nlohmann::json;

constexpr int mirroredrepeat = 33648, clamptoedge = 33071;

// A pair of booleans or integers, as the extras hold repeats, flips, sizes and matrix parts.
template <class T> std::array<T, 2> pair(const json& j, const char* key, std::array<T, 2> otherwise)
{
    // A value of the wrong shape gives the whole default, while a single element of the wrong type
    // keeps only its own default: for booleans, [true, 3] over {false, false} gives {true, false}.
    if (!j.contains(key) || !j[key].is_array() || j[key].size() != 2) return otherwise;
    std::array<T, 2> out = otherwise;
    for (std::size_t i = 0; i < 2; ++i) {
        const json& v = j[key][i];
        if constexpr (std::is_same_v<T, bool>) {
            if (v.is_boolean()) out[i] = v.get<bool>();
        } else if (v.is_number_integer()) {
            out[i] = v.get<T>();
        }
    }
    return out;
}

// The mask keeps the low 15 bits, so a number out of range still gives some colour; 0x7FFF, the
// default for diffuse, is white.
glm::vec3 colourof(int v)
{
    return core::colour15(std::uint32_t(v) & 0x7FFF);
}

// A key the record lacks takes the default given here, so an incomplete record still makes a whole
// material. The fields are masked or clamped to their ranges because the extras may hold any
// integer.
scenematerial fromextras(const json& e)
{
    scenematerial m;
    m.diffuse = colourof(extrasint(e, "diffuse", 0x7FFF));
    m.ambient = colourof(extrasint(e, "ambient", 0));
    m.specular = colourof(extrasint(e, "specular", 0));
    m.emission = colourof(extrasint(e, "emission", 0));
    m.vertexdiffuse = extrasflag(e, "vertexdiffuse", false);
    m.shininess = extrasflag(e, "shininess", false);
    m.lights = unsigned(extrasint(e, "lights", 0)) & 15;
    m.mode = extrasint(e, "mode", 0) & 3;
    m.front = extrasflag(e, "front", true);
    m.back = extrasflag(e, "back", false);
    // Alpha is clamped where the polygon id below is masked: an alpha of 40 becomes 31, but an id
    // of 70 becomes 6.
    m.alpha = std::clamp(extrasint(e, "alpha", 31), 0, 31);
    m.polygonid = extrasint(e, "polygonid", 0) & 63;
    m.fog = extrasflag(e, "fog", false);
    m.texgen = extrasint(e, "texgen", 0) & 3;
    const auto repeat = pair<bool>(e, "repeat", {false, false});
    const auto flip = pair<bool>(e, "flip", {false, false});
    m.repeats = repeat[0];
    m.repeatt = repeat[1];
    m.flips = flip[0];
    m.flipt = flip[1];
    const auto size = pair<int>(e, "size", {0, 0});
    m.texwidth = size[0];
    m.texheight = size[1];
    if (e.contains("texture") && e["texture"].is_string())
        m.texname = dsname(e["texture"].get<std::string>());
    if (e.contains("palette") && e["palette"].is_string())
        m.palname = dsname(e["palette"].get<std::string>());
    // The matrix is taken only when all 16 entries are integers, so the conversions below cannot
    // throw and no partly filled matrix is kept.
    if (e.contains("effect") && e["effect"].is_array() && e["effect"].size() == 16 &&
        std::all_of(e["effect"].begin(), e["effect"].end(),
                    [](const json& v) { return v.is_number_integer(); })) {
        glm::mat4 effect;
        // The entries come column by column, as glm stores them: entry 4 * c + r is row r of
        // column c, and 4096 stands for 1.0.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                effect[c][r] =
                    float(e["effect"][std::size_t(4 * c + r)].get<std::int64_t>()) / 4096.0f;
        m.effect = effect;
    }
    if (e.contains("texmatrix") && e["texmatrix"].is_object()) {
        const json& t = e["texmatrix"];
        // The defaults are the identity: scale 1, sine 0, cosine 1, no translation. The rotation
        // pair holds the sine first, then the cosine.
        const auto scale = pair<std::int64_t>(t, "scale", {4096, 4096});
        const auto rotation = pair<std::int64_t>(t, "rotation", {0, 4096});
        const auto translation = pair<std::int64_t>(t, "translation", {0, 0});
        m.texmatrix = true;
        m.texscale = glm::vec2(float(scale[0]), float(scale[1])) / 4096.0f;
        m.texsin = float(rotation[0]) / 4096.0f;
        m.texcos = float(rotation[1]) / 4096.0f;
        m.textranslation = glm::vec2(float(translation[0]), float(translation[1])) / 4096.0f;
    }
    return m;
}

// Mirroring sets both flags and clamping neither; any other mode, an unknown one too, is a plain
// repeat.
void wrap(int mode, bool& repeat, bool& flip)
{
    repeat = mode != clamptoedge;
    flip = mode == mirroredrepeat;
}

// KHR_texture_transform as the DS's texture matrix uv' = translation + R · (scale · uv): the
// extension's rotation turns the other way.
void transform(const tinygltf::TextureInfo& info, scenematerial& m)
{
    // Without the extension nothing is touched, so the material keeps having no texture matrix.
    auto at = info.extensions.find("KHR_texture_transform");
    if (at == info.extensions.end() || !at->second.IsObject()) return;
    const tinygltf::Value& t = at->second;
    auto number = [](const tinygltf::Value& v, double otherwise) {
        return v.IsNumber() ? v.GetNumberAsDouble() : otherwise;
    };
    // A missing key comes back from tinygltf as a null value, which fails the type tests below;
    // the offset and scale then keep the material's defaults and the rotation is 0.
    const tinygltf::Value& offset = t.Get("offset");
    const tinygltf::Value& scale = t.Get("scale");
    const double rotation = number(t.Get("rotation"), 0);
    m.texmatrix = true;
    m.texgen = 1;
    if (offset.IsArray() && offset.ArrayLen() == 2)
        m.textranslation =
            glm::vec2(float(number(offset.Get(0), 0)), float(number(offset.Get(1), 0)));
    if (scale.IsArray() && scale.ArrayLen() == 2)
        m.texscale = glm::vec2(float(number(scale.Get(0), 1)), float(number(scale.Get(1), 1)));
    // The sine is negated and the cosine is not, which reverses the turn: a rotation of pi/2 gives
    // a sine of -1 and a cosine near 0.
    m.texsin = float(-std::sin(rotation));
    m.texcos = float(std::cos(rotation));
}

} // namespace

// An index outside the document gives the defaults (white, unlit, no image), so primitives without
// a material need no case of their own in the callers.
materialsource sourceof(const tinygltf::Model& g, int index)
{
    materialsource s;
    if (index < 0 || std::size_t(index) >= g.materials.size()) return s;
    const tinygltf::Material& m = g.materials[std::size_t(index)];
    s.extras = tavrikextras(m.extras_json_string);
    // The export's record decides by its light mask; without a record a material is lit unless it
    // has the unlit extension.
    s.lit = s.extras.is_object() ? extrasint(s.extras, "lights", 0) != 0
                                 : !m.extensions.count("KHR_materials_unlit");
    const tinygltf::TextureInfo& info = m.pbrMetallicRoughness.baseColorTexture;
    // The image is set only when both the texture and its source exist. makematerial relies on
    // this: with an image of 0 or more it indexes the textures unchecked.
    if (info.index >= 0 && std::size_t(info.index) < g.textures.size()) {
        const int source = g.textures[std::size_t(info.index)].source;
        if (source >= 0 && std::size_t(source) < g.images.size()) s.image = source;
        s.texcoord = std::max(info.texCoord, 0);
    }
    // a patterned material of the export shows an atlas of its textures: its own texture is
    // the image whose extras name it
    const std::string texture = extrastext(s.extras, "texture");
    auto names = [&](int i) {
        const nlohmann::json e = tavrikextras(g.images[std::size_t(i)].extras_json_string);
        return extrastext(e, "texture") == texture &&
               extrastext(e, "palette") == extrastext(s.extras, "palette");
    };
    // The search runs only when the image shown is not the one the record names. If no image has
    // both the texture's and the palette's name, the image already found stays.
    if (s.image >= 0 && !texture.empty() && !names(s.image))
        for (std::size_t i = 0; i < g.images.size(); ++i)
            if (names(int(i))) {
                s.image = int(i);
                break;
            }
    const std::vector<double>& f = m.pbrMetallicRoughness.baseColorFactor;
    if (f.size() >= 3) s.base = glm::dvec3(f[0], f[1], f[2]);
    return s;
}

// With a record, the extras decide everything but the name and the texture size, and `uniform` is
// not used. `src` must be what sourceof gave for the same index.
scenematerial makematerial(const tinygltf::Model& g, int index, const materialsource& src,
                           const std::optional<glm::vec3>& uniform, int width, int height)
{
    const bool known = index >= 0 && std::size_t(index) < g.materials.size();
    scenematerial m;
    if (src.extras.is_object()) {
        m = fromextras(src.extras);
    } else {
        m.front = true;
        m.lights = src.lit ? 1 : 0;
        // When all the vertices share one colour the material can carry it, and makematerials then
        // leaves the colours out of the lists.
        if (!src.lit && uniform) {
            m.diffuse = *uniform;
            m.vertexdiffuse = true; // the material gives the vertex colour
        }
        if (known) {
            const tinygltf::Material& gm = g.materials[std::size_t(index)];
            m.back = gm.doubleSided;
            if (src.lit) {
                m.diffuse = glm::vec3(src.base);
                m.ambient = m.diffuse;
                if (gm.emissiveFactor.size() == 3)
                    m.emission =
                        glm::vec3(gm.emissiveFactor[0], gm.emissiveFactor[1], gm.emissiveFactor[2]);
            }
            const std::vector<double>& f = gm.pbrMetallicRoughness.baseColorFactor;
            const double a = f.size() == 4 ? f[3] : 1.0;
            // Only BLEND reads the alpha. The negated test sends NaN to 0 with the values not
            // above it, and a faint alpha stays at least 1: 0.01 * 31 rounds to 0 and is raised to
            // 1.
            if (gm.alphaMode == "BLEND")
                m.alpha = !(a > 0) ? 0 : a >= 1 ? 31 : std::clamp(int(std::lround(a * 31)), 1, 31);
            const tinygltf::TextureInfo& info = gm.pbrMetallicRoughness.baseColorTexture;
            if (src.image >= 0) {
                const int sampler = g.textures[std::size_t(info.index)].sampler;
                // 10497 is glTF's repeat, the mode it prescribes for a texture without a sampler.
                int ws = 10497, wt = 10497;
                if (sampler >= 0 && std::size_t(sampler) < g.samplers.size()) {
                    ws = g.samplers[std::size_t(sampler)].wrapS;
                    wt = g.samplers[std::size_t(sampler)].wrapT;
                }
                wrap(ws, m.repeats, m.flips);
                wrap(wt, m.repeatt, m.flipt);
                transform(info, m);
            }
        }
    }
    // The name is set last because fromextras replaces the whole material.
    if (known) m.name = dsname(g.materials[std::size_t(index)].name);
    // The size of the image in the document wins over the one in the record, as the texture
    // coordinates are scaled by it.
    if (src.image >= 0) {
        m.texwidth = width;
        m.texheight = height;
    }
    return m;
}

} // namespace tavrik::ds
