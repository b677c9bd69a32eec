// The DS reading of a model's records, on files made by the fixture writer: node transforms in
// every form, material fields, name lists of several materials, the header, and damage.
#include <gtest/gtest.h>

#include "displaylist.h"
#include "ds/scene/loadscene.h"

using namespace tavrik::ds;
using namespace tavrik::core;

namespace
{

wobject dsnode(const char* name, std::uint32_t flags)
{
    wobject o{name, flags};
    o.dsfields = true;
    return o;
}

// One node, the given materials, one triangle drawn with material 0.
wmodel onetriangle(std::vector<wobject> nodes, std::vector<wmaterial> mats = {{"m"}})
{
    wmodel m;
    m.name = "model";
    m.objs = std::move(nodes);
    m.mats = std::move(mats);
    m.polys = {{"tri", packcommands({gbegin(0), gvertex(0, 0, 0), gvertex(1, 0, 0),
                                     gvertex(0, 1, 0), gend()})}};
    m.code = {0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x01};
    return m;
}

scene build(const bytes& file)
{
    tavrik::core::result<scene> s = loadscenebytes(file, std::nullopt);
    EXPECT_TRUE(s) << s.error().text;
    return s ? *s : scene{};
}

// A one-triangle model whose material has texture `t` ("tex") and a palette of `colours`.
scene textured(const wtexture& t, const std::vector<std::uint16_t>& colours)
{
    wmodel m = onetriangle({dsnode("n", 7)}, {{"a"}});
    m.texrefs = {{"tex", 0}};
    m.palrefs = {{"pal", 0}};
    wtex0 tex;
    tex.textures = {t};
    tex.palettes = {{"pal", colours, -1}};
    return build(writebmd0({writemdl0({m}), writetex0(tex)}));
}

scenemodel buildone(const wmodel& m, const wtex0* tex = nullptr)
{
    std::vector<bytes> blocks{writemdl0({m})};
    if (tex) blocks.push_back(writetex0(*tex));
    scene s = build(writebmd0(blocks));
    EXPECT_EQ(s.models.size(), 1u);
    return s.models.empty() ? scenemodel{} : s.models[0];
}

} // namespace

TEST(readmodel, nodeforms)
{
    const float c = 0.5f, s = 0.75f;
    wobject pivot = dsnode("pivot", 0x01 | 0x04 | 0x08 | 4 << 4 | 0x200); // about Y, C = -B
    pivot.pa = static_cast<std::int16_t>(c * 4096);
    pivot.pb = static_cast<std::int16_t>(s * 4096);
    wobject full = dsnode("full", 0x01 | 0x04);
    full.rot = {0, 4096, 0, -4096, 0, 0, 0, 0, 4096}; // x to y, for row vectors
    wobject scaled = dsnode("scaled", 0x02);
    scaled.trans = {4096, -2 * 4096, 3 * 4096};
    scaled.scale = {2 * 4096, 4096, 4096 / 2};
    struct nodecase {
        wobject node;
        rotationform form;
        glm::mat3 rotation;
        glm::vec3 translation, scale;
    };
    const nodecase cases[] = {
        {dsnode("none", 0x07), rotationform::none, glm::mat3(1.0f), {0, 0, 0}, {1, 1, 1}},
        {pivot, rotationform::pivot, glm::mat3(c, 0, s, 0, 1, 0, -s, 0, c), {0, 0, 0}, {1, 1, 1}},
        {full, rotationform::full, glm::mat3(0, 1, 0, -1, 0, 0, 0, 0, 1), {0, 0, 0}, {1, 1, 1}},
        {scaled, rotationform::none, glm::mat3(1.0f), {1, -2, 3}, {2, 1, 0.5f}},
    };
    for (const nodecase& n : cases) {
        SCOPED_TRACE(n.node.name);
        scenemodel m = buildone(onetriangle({n.node}));
        ASSERT_EQ(m.nodes.size(), 1u);
        EXPECT_EQ(m.nodes[0].name, n.node.name);
        EXPECT_EQ(m.nodes[0].form, n.form);
        EXPECT_EQ(m.nodes[0].rest.rotation, n.rotation);
        EXPECT_EQ(m.nodes[0].rest.translation, n.translation);
        EXPECT_EQ(m.nodes[0].rest.scale, n.scale);
        EXPECT_FALSE(m.damaged);
    }
}

TEST(readmodel, materialfields)
{
    wmaterial lit{"lit"};
    lit.diffamb =
        31 | 0x8000 | (10u << 5) << 16; // red diffuse, also the vertex colour; green ambient
    lit.specemi = (31u << 10) | 0x8000 | 1u << 16;
    lit.polyattr = 0x5 | 1u << 4 | 0x40 | 12u << 16 | 9u << 24; // lights 0 and 2, decal, back only
    lit.repeat = 0x0B;                                          // repeat s and t, flip t
    lit.texparam = 1u << 30;
    lit.width = 16;
    lit.height = 8;
    lit.flags = 0x1 | 0x4; // a texture matrix without rotation
    lit.texscale = {2 * 4096, 4096 / 2};
    lit.textrans = {4096 / 4, -4096};
    scenemodel m = buildone(onetriangle({dsnode("n", 7)}, {lit, {"plain"}}));
    ASSERT_EQ(m.materials.size(), 2u);
    const scenematerial& a = m.materials[0];
    EXPECT_EQ(a.diffuse, glm::vec3(1, 0, 0));
    EXPECT_TRUE(a.vertexdiffuse);
    // 5-bit values widened as the DS widens them: 10 is 82, 1 is 8
    EXPECT_EQ(a.ambient, glm::vec3(0, 82 / 255.0f, 0));
    EXPECT_EQ(a.specular, glm::vec3(0, 0, 1));
    EXPECT_TRUE(a.shininess);
    EXPECT_EQ(a.emission, glm::vec3(8 / 255.0f, 0, 0));
    EXPECT_EQ(a.lights, 5u);
    EXPECT_EQ(a.mode, 1);
    EXPECT_TRUE(a.back);
    EXPECT_FALSE(a.front);
    EXPECT_EQ(a.alpha, 12);
    EXPECT_EQ(a.polygonid, 9);
    EXPECT_TRUE(a.repeats && a.repeatt && a.flipt);
    EXPECT_FALSE(a.flips);
    EXPECT_EQ(a.texgen, 1);
    EXPECT_EQ(a.texwidth, 16);
    EXPECT_EQ(a.texheight, 8);
    EXPECT_TRUE(a.texmatrix);
    EXPECT_EQ(a.texscale, glm::vec2(2, 0.5f));
    EXPECT_EQ(a.texsin, 0);
    EXPECT_EQ(a.texcos, 1);
    EXPECT_EQ(a.textranslation, glm::vec2(0.25f, -1));
    // the writer's plain material: opaque, front faces, lights off, no texture matrix
    const scenematerial& b = m.materials[1];
    EXPECT_EQ(b.name, "plain");
    EXPECT_TRUE(b.front);
    EXPECT_FALSE(b.back);
    EXPECT_EQ(b.alpha, 31);
    EXPECT_EQ(b.lights, 0u);
    EXPECT_FALSE(b.texmatrix);
    // the colour that bit 15 makes the vertex colour reaches the vertices
    ASSERT_EQ(m.polygons.size(), 1u);
    EXPECT_EQ(m.polygons[0].vertices[0].colour, glm::vec3(1, 0, 0));
}

// The effect matrix follows the texture matrix's fields, or stands alone; the file stores it for
// row vectors, so that its fifth value is the y coefficient of s.
TEST(readmodel, effectmatrix)
{
    struct effectcase {
        const char* name;
        std::uint16_t flags;
    };
    const effectcase cases[] = {{"after a texture matrix's scale and translation", 0x2005},
                                {"without a texture matrix", 0x200E}};
    for (const effectcase& c : cases) {
        SCOPED_TRACE(c.name);
        wmaterial mat{"projected"};
        mat.texparam = 3u << 30;
        mat.flags = c.flags;
        mat.texscale = {2 * 4096, 4096};
        for (int k = 0; k < 16; ++k)
            mat.effect[std::size_t(k)] = k * 4096 / 8;
        scenemodel m = buildone(onetriangle({dsnode("n", 7)}, {mat}));
        ASSERT_EQ(m.materials.size(), 1u);
        const scenematerial& a = m.materials[0];
        EXPECT_FALSE(m.damaged);
        EXPECT_EQ(a.texgen, 3);
        EXPECT_EQ(a.texscale, c.flags & 1 ? glm::vec2(2, 1) : glm::vec2(1));
        ASSERT_TRUE(a.effect);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ((*a.effect)[k / 4][k % 4], k / 8.0f) << k;
    }
}

// Every material that a texture or palette entry lists gets it; materials share one image.
TEST(readmodel, namelistsofseveralmaterials)
{
    wmodel m = onetriangle({dsnode("n", 7)}, {{"a"}, {"b"}, {"c"}});
    m.texrefs = {{"tex", 0, {2}}};
    m.palrefs = {{"pal", 2, {0}}};
    wtex0 tex;
    tex.textures = {{"tex", 3, 0, 0, false, {}, {}}};
    tex.palettes = {{"pal", std::vector<std::uint16_t>(16, 31), -1}};
    scene s = build(writebmd0({writemdl0({m}), writetex0(tex)}));
    ASSERT_EQ(s.models.size(), 1u);
    const std::vector<scenematerial>& mats = s.models[0].materials;
    EXPECT_EQ(mats[0].texture, 0);
    EXPECT_EQ(mats[1].texture, -1);
    EXPECT_EQ(mats[2].texture, 0);
    EXPECT_EQ(mats[2].palname, "pal");
    ASSERT_EQ(s.textures.size(), 1u);
    EXPECT_EQ(s.textures[0].img.width, 8);
    EXPECT_EQ(s.textures[0].img.texels[0], (rgba{255, 0, 0, 255}));
    EXPECT_EQ(s.textures[0].alpha, alphakind::opaque);
}

// The alphas of A3I5 and A5I3 widened to full range: their top alpha is opaque and draws
// without blending, one below it is translucent.
TEST(readmodel, alphaformatsopaqueattheirtop)
{
    struct alphacase {
        const char* name;
        int format;
        std::uint8_t texel; // every texel: palette colour 0 at this alpha
        std::uint8_t alpha;
        alphakind kind;
    };
    const alphacase cases[] = {
        {"A3I5 alpha 7", 1, 0xE0, 255, alphakind::opaque},
        {"A3I5 alpha 6", 1, 0xC0, 222, alphakind::translucent},
        {"A5I3 alpha 31", 6, 0xF8, 255, alphakind::opaque},
        {"A5I3 alpha 30", 6, 0xF0, 247, alphakind::translucent},
    };
    for (const alphacase& c : cases) {
        SCOPED_TRACE(c.name);
        scene s = textured({"tex", c.format, 0, 0, false, bytes(64, c.texel), {}}, {0x7FFF});
        ASSERT_EQ(s.textures.size(), 1u);
        EXPECT_EQ(s.textures[0].img.texels[0], (rgba{255, 255, 255, c.alpha}));
        EXPECT_EQ(s.textures[0].alpha, c.kind);
    }
}

// Texture parameter bit 29 makes palette colour 0 transparent for the 4-colour format too, as
// on the DS (the classic reading keeps it for 16 and 256 colours only); without it the texture
// stays opaque.
TEST(readmodel, colourzeroofeverypaletteformat)
{
    struct zerocase {
        const char* name;
        int format;
        bool color0;
        bool opaque; // texel 0, palette colour 0
        alphakind kind;
    };
    const zerocase cases[] = {
        {"4-colour with bit 29", 2, true, false, alphakind::cutout},
        {"4-colour without", 2, false, true, alphakind::opaque},
        {"16-colour with bit 29", 3, true, false, alphakind::cutout},
        {"256-colour without", 4, false, true, alphakind::opaque},
    };
    for (const zerocase& c : cases) {
        SCOPED_TRACE(c.name);
        // texel 0 shows colour 0, every other one colour 1
        bytes texels(texelsize(c.format, 0, 0), 0);
        texels[texels.size() - 1] = c.format == 2 ? 0x40 : c.format == 3 ? 0x10 : 1;
        scene s = textured({"tex", c.format, 0, 0, c.color0, texels, {}},
                           {31, 31 << 5, 31 << 10, 0x7FFF});
        ASSERT_EQ(s.textures.size(), 1u);
        const std::vector<rgba>& t = s.textures[0].img.texels;
        EXPECT_EQ(t.front(), c.opaque ? (rgba{255, 0, 0, 255}) : transparent);
        EXPECT_EQ(t.back(), (rgba{0, 255, 0, 255}));
        EXPECT_EQ(s.textures[0].alpha, c.kind);
    }
}

TEST(readmodel, header)
{
    wmodel w = onetriangle({dsnode("n", 7)});
    w.scalerule = 1;
    w.posscale = 8 * 4096;
    w.stats = {3, 1, 1, 0};
    w.box = {0, 0, 0, 4096, 2048, 0};
    w.boxscale = 2 * 4096;
    w.code = {0x06, 0, 0, 0, 0x0B, 0x04, 0, 0x05, 0, 0x01};
    scenemodel m = buildone(w);
    EXPECT_EQ(m.scalingrule, 1);
    EXPECT_EQ(m.posscale, 8);
    EXPECT_EQ(m.invposscale, 1 / 8.0f);
    EXPECT_EQ(m.header, (counts{3, 1, 1, 0}));
    EXPECT_EQ(m.counted, m.header);
    EXPECT_EQ(m.headerbox.max, glm::vec3(2, 1, 0));
    EXPECT_EQ(m.box->max, glm::vec3(8, 8, 0)); // the position scale reaches the vertices
}

// A record that lies past the end of the file is left at its defaults and named in the damage;
// a dictionary past the end fails the model.
TEST(readmodel, damage)
{
    bytes file = writebmd0({writemdl0({onetriangle({dsnode("n", 7)})})});
    auto word = [&](std::size_t at) {
        return static_cast<std::size_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16);
    };
    const std::size_t block = 0x14;
    const std::size_t model = block + word(block + 8 + 16 + 4); // the dictionary's one entry
    const std::size_t polygons = model + word(model + 12);
    const std::size_t data = polygons + word(polygons + 16 + 4);
    bytes badlist = file;
    set32(badlist, data + 12, 0x100000); // its list's length
    scene s = build(badlist);
    ASSERT_EQ(s.models.size(), 1u);
    ASSERT_TRUE(s.models[0].damaged);
    EXPECT_EQ(s.models[0].damaged->what,
              "the display list of polygon 'tri' runs past the end of the file");
    EXPECT_EQ(s.models[0].damaged->offset, data);

    bytes baddict = file;
    set32(baddict, model + 12, 0x100000); // the polygon section
    tavrik::core::result<scene> none = loadscenebytes(baddict, std::nullopt);
    ASSERT_FALSE(none);
    const std::string& error = none.error().text;
    EXPECT_EQ(error.rfind("model 0 'model': its polygon dictionary at 0x", 0), 0u) << error;
    EXPECT_EQ(none.error().offset, model + 0x100000); // the dictionary, the byte it names
}
