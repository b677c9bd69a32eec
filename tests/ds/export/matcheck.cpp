// The DS's side from the animation records and the scene's textures and stream, the export's
// side from its JSON with the pointer channels' values at the frame's time, compared.
#include "matcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/widen.h"
#include "ds/anim/evaluate.h"
#include "ds/export/materialanims.h"
#include "ds/scene/stream.h"
#include "support/readback.h"

using namespace tavrik::ds;
namespace core = tavrik::core;
using json = nlohmann::json;

std::optional<readexport> readexportof(const std::vector<std::uint8_t>& glb)
{
    // tinygltf reads the bytes first, so a file it rejects gives nullopt before json::parse, which
    // throws on malformed text.
    std::optional<tinygltf::Model> g = readglb(glb);
    if (!g) return std::nullopt;
    return readexport{json::parse(glbjson(glb)), std::move(*g)};
}

namespace
{

// What the DS shows of one material at a frame, from the records alone.
struct dsmaterial {
    // Starts as the model's own material; dsat overwrites the values that an animation drives at
    // the frame.
    scenematerial mat;
    bool pattern = false, srt = false, colour = false; // driven at all by the name's animations
};

// The scene texture that a pattern key names, as the scene decodes it; -1: none.
int textureof(const scene& s, const patternshown& p)
{
    // The key's own palette is tried over the whole list before the second pass accepts a texture
    // of that name with an empty palette name.
    for (const std::string& pal : {p.palname, std::string()})
        for (std::size_t i = 0; i < s.textures.size(); ++i)
            if (s.textures[i].texname == p.texname && s.textures[i].palname == pal)
                return static_cast<int>(i);
    return -1;
}

// The state of the model's materials at `frame` under the animations called `name`, indexed like
// m.materials. Patterns, texture transforms and colours write different fields, so they combine on
// one material; where two of a kind drive the same material, the later one in the list wins.
std::vector<dsmaterial> dsat(const scene& s, const scenemodel& m, const modelanims& a,
                             const std::string& name, int frame)
{
    std::vector<dsmaterial> out;
    for (const scenematerial& mat : m.materials)
        out.push_back({mat});
    // b.material maps the animation's k-th entry to a material of the model, negative when it has
    // none. The name test in the loop condition passes over animations with other names.
    for (const boundanim<patternanim>& b : a.patterns)
        for (std::size_t k = 0; b.anim->name == name && k < b.material.size(); ++k)
            if (std::optional<patternshown> p = evaluatepattern(*b.anim, k, frame);
                p && b.material[k] >= 0) {
                dsmaterial& d = out[static_cast<std::size_t>(b.material[k])];
                d.pattern = true;
                // A key whose texture the scene lacks leaves the texture set so far, while the
                // material still counts as patterned.
                if (const int t = textureof(s, *p); t >= 0) d.mat.texture = t;
            }
    for (const boundanim<srtanim>& b : a.srts)
        for (std::size_t k = 0; b.anim->name == name && k < b.material.size(); ++k)
            if (b.material[k] >= 0) {
                const texsrt t = *evaluatesrt(*b.anim, k, frame);
                dsmaterial& d = out[static_cast<std::size_t>(b.material[k])];
                // texmatrix is switched on too, so that expectpixels applies the values below even
                // when the material at rest has no matrix.
                d.srt = d.mat.texmatrix = true;
                d.mat.texscale = {t.scales, t.scalet};
                d.mat.texsin = t.rotation.sin;
                d.mat.texcos = t.rotation.cos;
                d.mat.textranslation = {t.transs, t.transt};
            }
    for (const boundanim<materialanim>& b : a.colours)
        for (std::size_t k = 0; b.anim->name == name && k < b.material.size(); ++k)
            if (b.material[k] >= 0) {
                const materialcolours c = *evaluatematerial(*b.anim, k, frame);
                dsmaterial& d = out[static_cast<std::size_t>(b.material[k])];
                d.colour = true;
                d.mat.diffuse = c.diffuse;
                d.mat.emission = c.emission;
                d.mat.alpha = c.alpha;
            }
    return out;
}

// The texel that index i shows along one axis. With size 8, repeat takes -1 to 7; with flip the
// period is 16, so 9 gives 16 - 1 - 9 = 6 and -1 gives 0. Without repeat the flip bit has no
// effect and the index is clamped.
int wrapindex(int i, int size, bool repeat, bool flip)
{
    if (!repeat) return std::clamp(i, 0, size - 1);
    if (!flip) return (i % size + size) % size;
    const int p = (i % (2 * size) + 2 * size) % (2 * size);
    return p < size ? p : 2 * size - 1 - p;
}

// A texel index for coordinate x (in texels), none within a hair of a texel's edge, where
// float rounding decides.
std::optional<int> texelat(double x)
{
    // 3.4 gives 3 and -0.5 gives -1, while 7.9995 gives none. Negative indices are left for
    // wrapindex to bring into range.
    const double f = x - std::floor(x);
    if (f < 1e-3 || f > 1 - 1e-3) return std::nullopt;
    return static_cast<int>(std::floor(x));
}

// The sampler's wrap on a normalised coordinate: 1.25 becomes 0.25 when repeated and 0.75 when
// mirrored. The upper clamp stays just under 1, so that the coordinate times the image size does
// not reach the size itself.
double gltfwrap(double a, int mode)
{
    if (mode == TINYGLTF_TEXTURE_WRAP_REPEAT) return a - std::floor(a);
    if (mode == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT) {
        const double p = a - 2 * std::floor(a / 2);
        return p < 1 ? p : 2 - p;
    }
    return std::clamp(a, 0.0, 1 - 1e-9);
}

// A property missing from the JSON stands for its default, which the caller passes as `otherwise`.
glm::dvec2 vec2of(const json& t, const char* key, glm::dvec2 otherwise)
{
    return t.contains(key) ? glm::dvec2(t[key][0].get<double>(), t[key][1].get<double>())
                           : otherwise;
}

// The pixels of texture info `info` (its KHR_texture_transform, at the frame) at the texel
// centres of the box of material k's texture coordinates, against what the DS shows there.
int expectpixels(const scene& s, const scenemodel& m, std::size_t k, const dsmaterial& d,
                 const json& info, const tinygltf::Model& g)
{
    const tinygltf::Texture& tex = g.textures.at(info.at("index").get<std::size_t>());
    const tinygltf::Image& img = g.images.at(static_cast<std::size_t>(tex.source));
    const tinygltf::Sampler& sm = g.samplers.at(static_cast<std::size_t>(tex.sampler));
    const json t =
        info.contains("extensions") ? info["extensions"]["KHR_texture_transform"] : json::object();
    const glm::dvec2 offset = vec2of(t, "offset", glm::dvec2(0.0)),
                     scale = vec2of(t, "scale", glm::dvec2(1.0));
    const double r = t.value("rotation", 0.0);
    const scenematerial& mat = d.mat;
    if (mat.texture < 0) return 0;
    const core::image& shown = s.textures[static_cast<std::size_t>(mat.texture)].img;
    // The vertices' coordinates are normalised by the texture at rest, so its size comes from
    // m.materials and not from d.mat, whose texture a pattern may have replaced.
    const glm::dvec2 rest(texturesize(m.materials[k], s.textures)), size(shown.width, shown.height);
    glm::dvec2 lo(INFINITY), hi(-INFINITY);
    for (const scenepolygon& p : m.polygons)
        if (p.material == static_cast<int>(k) && !p.hidden)
            for (const scenevertex& v : p.vertices) {
                lo = glm::min(lo, glm::dvec2(v.uv));
                hi = glm::max(hi, glm::dvec2(v.uv));
            }
    // The box is still inverted when no visible polygon uses the material, which leaves nothing to
    // sample.
    if (lo.x > hi.x) return 0;
    const glm::ivec2 first(glm::floor(lo * rest)), last(glm::ceil(hi * rest));
    // Long ranges are sampled sparsely: 80 texels give a step of 3 and 27 samples along the axis,
    // 16 texels a step of 1.
    const glm::ivec2 step = glm::max(glm::ivec2(1), (last - first) / 24);
    int faults = 0, checked = 0;
    for (int j = first.y; j < last.y; j += step.y)
        for (int i = first.x; i < last.x; i += step.x) {
            // A pattern of another size keeps the texel position, not the normalised one. Texel 9
            // on a rest width of 8 is e = 9.5 / 8; on a shown width of 16 it becomes q = 9.5 / 16,
            // which is texel 9 again.
            const glm::dvec2 e = (glm::dvec2(i, j) + 0.5) / rest;
            // the DS: coordinates normalised by the texture shown, through its matrix
            glm::dvec2 q = e * rest / size;
            if (mat.texmatrix) {
                const glm::dvec2 sc = q * glm::dvec2(mat.texscale);
                q = glm::dvec2(mat.textranslation) +
                    glm::dvec2(mat.texcos * sc.x - mat.texsin * sc.y,
                               mat.texsin * sc.x + mat.texcos * sc.y);
            }
            // glTF: the extension's offset + R · (scale · uv), R turning the other way
            const glm::dvec2 se = scale * e;
            const glm::dvec2 a = offset + glm::dvec2(std::cos(r) * se.x + std::sin(r) * se.y,
                                                     -std::sin(r) * se.x + std::cos(r) * se.y);
            // The DS indices stay unwrapped here, since wrapindex wraps them by whole texels
            // below; the glTF coordinates are wrapped first, as the sampler does, and then scaled
            // to the atlas image.
            const std::optional<int> x = texelat(q.x * size.x), y = texelat(q.y * size.y),
                                     u = texelat(gltfwrap(a.x, sm.wrapS) * img.width),
                                     v = texelat(gltfwrap(a.y, sm.wrapT) * img.height);
            if (!x || !y || !u || !v) continue;
            const core::rgba want = shown.texels[static_cast<std::size_t>(
                wrapindex(*y, shown.height, mat.repeatt, mat.flipt) * shown.width +
                wrapindex(*x, shown.width, mat.repeats, mat.flips))];
            // Four bytes a pixel, row by row: pixel (2, 1) of an image 20 wide starts at byte 4 *
            // 22 = 88.
            const unsigned char* got =
                &img.image[4 * static_cast<std::size_t>(*v * img.width + *u)];
            ++checked;
            // Mismatches past the third are counted but not reported, so one wrong transform does
            // not flood the log.
            if ((want.r != got[0] || want.g != got[1] || want.b != got[2] || want.a != got[3]) &&
                ++faults <= 3)
                ADD_FAILURE() << "material " << k << ": texel (" << *x << ", " << *y << ") of '"
                              << s.textures[static_cast<std::size_t>(mat.texture)].texname
                              << "' shows atlas pixel (" << *u << ", " << *v << ")";
        }
    return checked;
}

// Whether a pointer channel of `anim` targets a property of the material whose path ends in
// `tail`; what lies between the two ends is not looked at. The slash closing `head` keeps material
// 1 from matching material 12.
bool drives(const json& anim, std::size_t material, const std::string& tail)
{
    const std::string head = "/materials/" + std::to_string(material) + "/";
    for (const json& c : anim.at("channels")) {
        // Joint channels target nodes and need not carry the pointer extension, so they are passed
        // over before it is read.
        if (c["target"]["path"] != "pointer") continue;
        const std::string p = c["target"]["extensions"]["KHR_animation_pointer"]["pointer"];
        // The size test comes before the subtraction, which is unsigned and would wrap for a
        // pointer shorter than `tail`.
        if (p.rfind(head, 0) == 0 && p.size() >= tail.size() &&
            p.compare(p.size() - tail.size(), tail.size(), tail) == 0)
            return true;
    }
    return false;
}

// Whether the texture info shows a patterned material's atlas.
bool atlased(const tinygltf::Model& g, const json& info)
{
    // The atlas is recognised by the ending of its image's name, so this must agree with the name
    // that the exporter gives it.
    const tinygltf::Texture& t = g.textures.at(info.at("index").get<std::size_t>());
    const std::string& name = g.images.at(static_cast<std::size_t>(t.source)).name;
    const std::string tail = " (patterns)";
    return name.size() >= tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// Works name by name: finds the exported animation, then at each frame sets the DS's materials
// from dsat beside the export's JSON with the channel values written in, and compares colours
// before texture pixels. Frames are counted once per name, so two names of 6 frames give 12.
int expectmaterialframes(const scene& s, const scenemodel& m, const modelanims& a,
                         const readexport& e, std::size_t firstmaterial)
{
    int frames = 0;
    for (const std::string& name : materialnames(a)) {
        SCOPED_TRACE("animation '" + name + "'");
        int index = -1, count = 1;
        for (std::size_t i = 0; i < e.doc["animations"].size() && index < 0; ++i)
            if (e.doc["animations"][i]["name"] == name) index = static_cast<int>(i);
        EXPECT_GE(index, 0);
        // A missing animation is reported once, and the remaining names are still checked.
        if (index < 0) continue;
        const json& anim = e.doc["animations"][static_cast<std::size_t>(index)];
        const std::vector<pointerchannel> channels = pointerchannels(e.doc, e.g, index);
        // Animations of several kinds can share the name, so the longest sets the count: lengths 6
        // and 10 give 10 frames.
        eachmaterial(a, [&](const auto& list) {
            for (const auto& b : list)
                if (b.anim->name == name) count = std::max(count, b.anim->framecount);
        });
        // the model as its stream shows each frame's colours
        modelanims named;
        // Just the colour animations of this name that reach a material go into the run; an empty
        // list means that the stream need not be run again.
        named.rest = m.materials;
        for (const auto& b : a.colours)
            if (b.anim->name == name &&
                std::any_of(b.material.begin(), b.material.end(), [](int k) { return k >= 0; }))
                named.colours.push_back(b);
        // showframe works on a copy, as dsat and expectpixels go on reading the model at rest from
        // `m`.
        scenemodel work = m;
        for (int f = 0; f < count; ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const std::vector<dsmaterial> ds = dsat(s, m, a, name, f);
            // A fresh copy of the materials at each frame, so that no value written for the frame
            // before carries over. Frames last 1/30 s, which puts frame 15 at 0.5 s.
            json at = {{"materials", e.doc["materials"]}};
            pointersat(at, channels, f / 30.0);
            if (!named.colours.empty()) showframe(s, work, named, -1, f, glm::mat4(1.0f));
            for (std::size_t k = 0; k < ds.size(); ++k) {
                const dsmaterial& d = ds[k];
                // The DS side counts materials within the model, the export across its models:
                // with firstmaterial 3, material 1 is glTF material 4.
                const std::size_t gm = firstmaterial + k;
                const json& mat = at["materials"][gm];
                const json& pbr = mat["pbrMetallicRoughness"];
                if (d.colour) {
                    if (f == 0) {
                        EXPECT_TRUE(drives(anim, gm, "/baseColorFactor")) << k;
                    }
                    // A lit material's base colour is its diffuse colour. An unlit one is compared
                    // with the colour that the stream run gave its vertices at this frame.
                    glm::vec3 colour = d.mat.diffuse;
                    bool known = true;
                    if (mat.contains("extensions") &&
                        mat["extensions"].contains("KHR_materials_unlit")) {
                        std::optional<glm::vec3> shared;
                        for (const scenepolygon& p : work.polygons)
                            for (const scenevertex& v : p.vertices)
                                if (p.material == static_cast<int>(k) && !p.hidden) {
                                    // Comparing with the vertex before is enough to find out
                                    // whether they all agree. Once two differ, `known` stays false
                                    // and the RGB check is skipped, as one base colour cannot
                                    // match several; alpha is still checked.
                                    known = known && (!shared || *shared == v.colour);
                                    shared = v.colour;
                                }
                        // With no visible vertex there is no colour to take, and white is
                        // expected.
                        colour = shared.value_or(glm::vec3(1.0f));
                    }
                    const json& base = pbr["baseColorFactor"];
                    for (int c = 0; c < 3 && known; ++c)
                        EXPECT_NEAR(base[c].get<double>(), colour[c], 1e-6) << k;
                    EXPECT_NEAR(base[3].get<double>(),
                                core::widen(static_cast<std::uint32_t>(d.mat.alpha),
                                            core::widening::replicate) /
                                    255.0,
                                1e-6)
                        << k;
                    // emissiveFactor is optional in glTF, so emission is compared where the
                    // material has one.
                    for (int c = 0; c < 3 && mat.contains("emissiveFactor"); ++c)
                        EXPECT_NEAR(mat["emissiveFactor"][c].get<double>(), d.mat.emission[c], 1e-6)
                            << k;
                }
                if ((d.pattern || d.srt) && pbr.contains("baseColorTexture")) {
                    // A texture transform must drive the offset, but a pattern needs to only when
                    // its frames sit in an atlas, where changing the frame means moving to another
                    // cell.
                    if (f == 0 && (d.srt || atlased(e.g, pbr["baseColorTexture"]))) {
                        EXPECT_TRUE(drives(anim, gm, "/KHR_texture_transform/offset")) << k;
                    }
                    // The model at rest serves here, since the frame's texture and matrix come in
                    // through `d`.
                    expectpixels(s, m, k, d, pbr["baseColorTexture"], e.g);
                }
            }
            ++frames;
        }
    }
    return frames;
}
