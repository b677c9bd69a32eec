// Materials: colour factors and vertex colours, alpha modes, faces, lighting, samplers and
// the texture matrix, one material of a fixture each.
#include <gtest/gtest.h>

#include <cmath>

#include "cases.h"
#include "ds/scene/loadscene.h"
#include "fixture.h"
#include "support/dsfixture.h"

using namespace tavrik::ds;

// Builds small scenes from material cases, sends each through the exporter and checks the glTF
// that is read back. The first test exports the whole table of cases as one scene and relies on a
// case, its material and its primitive having the same index. The next three export one case at a
// time, with the vertex colours, emission or texture matrix changed before the export. The last
// starts from a packed model file, so its edges pass through the loader as well as the exporter.
TEST(addmaterials, cases)
{
    const std::vector<materialcase> cases = materialcases();
    const scene s = materialscene(cases);
    std::optional<tinygltf::Model> g = exportandread(s);
    ASSERT_TRUE(g);
    expectsamedrawing(s, *g);
    // The loop below indexes materials and primitives by case number, so both counts must match
    // before it runs.
    ASSERT_EQ(g->materials.size(), cases.size());
    const tinygltf::Mesh& mesh = g->meshes.at(0);
    ASSERT_EQ(mesh.primitives.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const materialcase& c = cases[k];
        SCOPED_TRACE(c.name);
        const tinygltf::Material& m = g->materials[k];
        EXPECT_EQ(m.name, c.name);
        EXPECT_EQ(m.alphaMode, c.alphamode);
        EXPECT_EQ(m.alphaCutoff, 0.5);
        EXPECT_EQ(m.doubleSided, c.doublesided);
        EXPECT_EQ(m.extensions.count("KHR_materials_unlit"), c.unlit ? 1u : 0u);
        const std::vector<double>& f = m.pbrMetallicRoughness.baseColorFactor;
        ASSERT_EQ(f.size(), 4u);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(float(f[static_cast<std::size_t>(i)]), c.base[i]);
        // the one translucent alpha, 15, widened as the DS widens it; 31 draws opaque, and 0
        // is blended at alpha 0
        EXPECT_NEAR(f[3], c.mat.alpha == 15 ? 123 / 255.0 : c.mat.alpha == 0 ? 0.0 : 1.0, 1e-9);
        // glTF takes a missing metallicFactor as 1, so a non-metal has to have its 0 written out.
        EXPECT_EQ(m.pbrMetallicRoughness.metallicFactor, 0);
        EXPECT_EQ(m.pbrMetallicRoughness.roughnessFactor, 1);

        const tinygltf::Primitive& p = mesh.primitives[k];
        EXPECT_EQ(p.material, int(k));
        EXPECT_EQ(p.attributes.count("COLOR_0"), c.colour0 ? 1u : 0u);
        EXPECT_EQ(p.attributes.count("NORMAL"), c.normals ? 1u : 0u);
        EXPECT_EQ(p.attributes.count("TEXCOORD_0"), 1u);
        const std::vector<double> idx = accessorvalues(*g, p.indices);
        ASSERT_EQ(idx.size(), 3u);
        // Indices are compared relative to the first, since a triangle's place in the vertex data
        // depends on the cases before it. Swapping the last two reverses the winding: a triangle
        // starting at 3 reads 3, 4, 5, or 3, 5, 4 when flipped.
        const double first = idx[0];
        EXPECT_EQ(idx, c.flipped ? (std::vector<double>{first, first + 2, first + 1})
                                 : (std::vector<double>{first, first + 1, first + 2}));

        const int t = m.pbrMetallicRoughness.baseColorTexture.index;
        // tinygltf gives -1 for a material without a texture, which must not reach the cast and
        // subscript below.
        ASSERT_GE(t, 0);
        const tinygltf::Sampler& sm = g->samplers.at(
            static_cast<std::size_t>(g->textures[static_cast<std::size_t>(t)].sampler));
        EXPECT_EQ(sm.wrapS, c.wraps);
        EXPECT_EQ(sm.wrapT, c.wrapt);
    }
    // one image per scene texture, one sampler per pair of wrap modes
    EXPECT_EQ(g->images.size(), 3u);
    EXPECT_EQ(g->samplers.size(), 2u);
}

TEST(addmaterials, uniformvertexcolour)
{
    // an unlit material whose vertices share one colour has it as its factor, not COLOR_0
    materialcase c{"green", material(0, 0), false, false};
    scene s = materialscene({c});
    for (scenevertex& v : s.models[0].polygons[0].vertices)
        v.colour = glm::vec3(0, 1, 0);
    std::optional<tinygltf::Model> g = exportandread(s);
    ASSERT_TRUE(g);
    // Exact comparison works because 0 and 1 survive the conversion from float and the trip
    // through text.
    EXPECT_EQ(g->materials[0].pbrMetallicRoughness.baseColorFactor,
              (std::vector<double>{0, 1, 0, 1}));
    EXPECT_EQ(g->meshes[0].primitives[0].attributes.count("COLOR_0"), 0u);
}

TEST(addmaterials, emission)
{
    materialcase c{"glowing", material(0), true};
    c.mat.emission = glm::vec3(1, 0.5f, 0);
    std::optional<tinygltf::Model> g = exportandread(materialscene({c}));
    ASSERT_TRUE(g);
    const tinygltf::Material& m = g->materials[0];
    EXPECT_EQ(m.emissiveFactor, (std::vector<double>{1, 0.5, 0}));
    // glTF multiplies the emissive factor by the emissive texture, so the glow keeps the texture's
    // pattern only if both slots name the same one.
    EXPECT_EQ(m.emissiveTexture.index, m.pbrMetallicRoughness.baseColorTexture.index);
}

TEST(addmaterials, texturematrix)
{
    // uv' = translation + R · (scale · uv), R = [[cos, -sin], [sin, cos]], against the
    // extension's T · R(rotation) · S with R(a) = [[cos a, sin a], [-sin a, cos a]]
    struct matrixcase {
        const char* name;
        glm::vec2 scale;
        // The pair must belong to one angle, sin² + cos² = 1 as with 0.6 and 0.8, because the
        // extension stores a single rotation.
        float sin, cos;
        glm::vec2 translation;
    };
    const matrixcase cases[] = {{"translation", {1, 1}, 0, 1, {0.25f, -0.5f}},
                                {"scale", {2, 0.5f}, 0, 1, {0, 0}},
                                {"quarter turn", {1, 1}, 1, 0, {0, 0}},
                                {"all", {2, 3}, 0.6f, 0.8f, {0.5f, 0.125f}}};
    for (const matrixcase& mc : cases) {
        SCOPED_TRACE(mc.name);
        materialcase c{mc.name, material(0), true};
        c.mat.texmatrix = true;
        c.mat.texscale = mc.scale;
        c.mat.texsin = mc.sin;
        c.mat.texcos = mc.cos;
        c.mat.textranslation = mc.translation;
        std::optional<tinygltf::Model> g = exportandread(materialscene({c}));
        ASSERT_TRUE(g);
        const tinygltf::TextureInfo& info = g->materials[0].pbrMetallicRoughness.baseColorTexture;
        ASSERT_EQ(info.extensions.count("KHR_texture_transform"), 1u);
        const tinygltf::Value& t = info.extensions.at("KHR_texture_transform");
        // Reads one component of a property, an array such as offset or a plain number such as
        // rotation, for which i is ignored. An absent key gives the extension's default: 0 for
        // offset and rotation, 1 for scale.
        auto number = [&](const char* key, int i, double otherwise) {
            if (!t.Has(key)) return otherwise;
            const tinygltf::Value& v = t.Get(key);
            return v.IsArray() ? v.Get(i).GetNumberAsDouble() : v.GetNumberAsDouble();
        };
        const glm::dvec2 offset(number("offset", 0, 0), number("offset", 1, 0));
        const double a = number("rotation", 0, 0);
        const glm::dvec2 scale(number("scale", 0, 1), number("scale", 1, 1));
        for (const glm::dvec2 uv : {glm::dvec2(1, 0), glm::dvec2(0, 1), glm::dvec2(0.3, 0.7)}) {
            const glm::dvec2 s = glm::dvec2(mc.scale) * uv;
            // In the last case uv (1, 0) scales to (2, 0), turns to (1.6, 1.2) and moves to (2.1,
            // 1.325).
            const glm::dvec2 ds =
                glm::dvec2(mc.translation) +
                glm::dvec2(mc.cos * s.x - mc.sin * s.y, mc.sin * s.x + mc.cos * s.y);
            const glm::dvec2 k = scale * uv;
            // The extension turns the opposite way for the same angle, so points are compared, not
            // angles: the quarter turn sends (1, 0) to (0, 1), which here needs a rotation of
            // -π/2.
            const glm::dvec2 gl = offset + glm::dvec2(std::cos(a) * k.x + std::sin(a) * k.y,
                                                      -std::sin(a) * k.x + std::cos(a) * k.y);
            EXPECT_NEAR(gl.x, ds.x, 1e-6);
            EXPECT_NEAR(gl.y, ds.y, 1e-6);
        }
        // Exactly one entry: glTF requires an extension in use to be listed, and the list may not
        // repeat a name.
        EXPECT_EQ(
            std::count(g->extensionsUsed.begin(), g->extensionsUsed.end(), "KHR_texture_transform"),
            1);
    }
}

// With the wire rule a material at alpha 0 is written as line primitives of its polygons' own
// edges, opaque: a quad's four edges, no diagonal, and a triangle strip's edges each once.
TEST(addmaterials, alphazeroedgesaslines)
{
    fixturemodel m;
    m.lists.push_back(quadlist(quad{}));
    // Four strip vertices make two triangles, 0 1 2 and 1 2 3 in some winding, which share the
    // edge 1 2.
    m.lists.push_back(packcommands({gbegin(2), gvertex(0, 0, 0), gvertex(1, 0, 0), gvertex(0, 1, 0),
                                    gvertex(1, 1, 0), gend()}));
    bytes file = fixturefile({m});
    // The words are patched in the file's bytes, so this has to come before the load.
    for (int k : {0, 1})
        setmaterialword(file, 0, k, 0x0C, 0x80); // front faces, alpha 0
    tavrik::core::result<scene> s = loadscenebytes(file, std::nullopt);
    ASSERT_TRUE(s) << s.error().text;
    struct rulecase {
        const char* name;
        alphazero rule;
        int mode;
        std::string alphamode;
        double alpha;
    };
    const rulecase cases[] = {{"hidden", alphazero::hidden, TINYGLTF_MODE_TRIANGLES, "BLEND", 0},
                              {"wire", alphazero::wire, TINYGLTF_MODE_LINE, "OPAQUE", 1}};
    // the quad's corners in order, then the strip's edges along it and across
    const std::vector<std::vector<double>> edges = {{0, 1, 1, 2, 2, 3, 3, 0},
                                                    {0, 1, 1, 2, 0, 2, 2, 3, 1, 3}};
    for (const rulecase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<tinygltf::Model> g = exportandread(*s, {.alpha0 = c.rule});
        ASSERT_TRUE(g);
        ASSERT_EQ(g->materials.size(), 2u);
        // Counts across all meshes and also picks the expected edges, so the quad's primitive must
        // come before the strip's.
        std::size_t primitives = 0;
        for (const tinygltf::Mesh& mesh : g->meshes)
            for (const tinygltf::Primitive& p : mesh.primitives) {
                SCOPED_TRACE(primitives);
                ASSERT_LT(primitives, 2u);
                const tinygltf::Material& mat =
                    g->materials.at(static_cast<std::size_t>(p.material));
                EXPECT_EQ(p.mode, c.mode);
                EXPECT_EQ(mat.alphaMode, c.alphamode);
                EXPECT_EQ(mat.pbrMetallicRoughness.baseColorFactor.at(3), c.alpha);
                // Under the hidden rule the primitives stay triangles, whose indices are not edge
                // pairs.
                if (c.rule == alphazero::wire) {
                    EXPECT_EQ(accessorvalues(*g, p.indices), edges[primitives]);
                }
                ++primitives;
            }
        // Without this total, an export that dropped a primitive would pass the loop unnoticed.
        EXPECT_EQ(primitives, 2u);
    }
}
