// The document as a whole: names as UTF-8 in correctly escaped JSON, the scale option, one
// scene per model, and both file forms.
#include <gtest/gtest.h>

#include "cases.h"
#include "fixture.h"
#include "support/capture.h"

using namespace tavrik::ds;
using namespace tavrik::core;

TEST(makegltf, namesareutf8)
{
    modelbytes m;
    // The bytes above 0x7F are single Latin-1 characters: E9 must come out as C3 A9, and FF in the
    // node's name as C3 BF. The quotes, backslash, tab, line break and byte 1 would break the JSON
    // if they were written unescaped.
    m.name = "caf\xE9 \"quoted\" back\\slash";
    m.nodes = {restnode("tab\there\x01\xFF", {0, 0, 0})};
    m.materials[0].name = "line\nbreak";
    m.stream = cat({nodecommand(0, 0), drawcommand(0, 0)});
    m.lists = {trianglelist({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})};
    std::optional<tinygltf::Model> g = exportandread(scenewith(m));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->scenes[0].name, "caf\xC3\xA9 \"quoted\" back\\slash");
    // The fixture's only node is at index 1 of the glTF nodes, not 0.
    EXPECT_EQ(g->nodes[1].name, "tab\there\x01\xC3\xBF");
    EXPECT_EQ(g->materials[0].name, "line\nbreak");
}

TEST(makegltf, scalemultipliespositions)
{
    // Skins are the demanding case: scaling the vertices alone is not enough, since the
    // translations of the joints and of their inverse bind matrices have to grow with them. Node
    // b's height of 4 must act as 10.
    for (const namedscene& c : skincases()) {
        SCOPED_TRACE(c.name);
        gltfoptions o;
        o.scale = 2.5f;
        std::optional<tinygltf::Model> plain = exportandread(c.s), scaled = exportandread(c.s, o);
        ASSERT_TRUE(plain && scaled);
        const drawn a = drawnof(*plain, 0), b = drawnof(*scaled, 0);
        // Corners are compared index by index, so the scale must change neither their number nor
        // their order.
        ASSERT_EQ(a.positions.size(), b.positions.size());
        for (std::size_t i = 0; i < a.positions.size(); ++i)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(b.positions[i][axis], 2.5 * a.positions[i][axis], 1e-4);
    }
}

TEST(makegltf, onescenepermodel)
{
    scene s = nodecases()[0].s;
    s.models.push_back(nodecases()[1].s.models[0]);
    s.models[1].name = "second";
    // The index has to match the model's place in `models`, as the copy comes from a scene where
    // it was the first.
    s.models[1].index = 1;
    std::optional<tinygltf::Model> all = exportandread(s);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->scenes.size(), 2u);
    EXPECT_EQ(all->scenes[1].name, "second");
    expectsamedrawing(s, *all, 1);

    gltfoptions o;
    // Choosing a model leaves one scene in the file, so model 1 is found at scene 0.
    o.model = 1;
    std::optional<tinygltf::Model> one = exportandread(s, o);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->scenes.size(), 1u);
    EXPECT_EQ(one->scenes[0].name, "second");

    // With two models, 2 is the first number out of range. makegltf is called directly here
    // because the error text is wanted, which the optional from exportandread does not carry.
    o.model = 2;
    tavrik::core::result<gltfdocument> none = makegltf(s, {}, o, gltfform::binary, "x");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text, "it has no model 2");
}

TEST(makegltf, separatefiles)
{
    scene textured = skincases()[0].s;
    // The skin fixture has no textures, so this one becomes texture 0, the number given to the
    // material below. Both must be in place before encodetextures runs.
    textured.textures.push_back(
        scenetexture{"my tex", "", 7, image{1, 1, {rgba{1, 2, 3, 255}}}, {}});
    textured.models[0].materials[0].texture = 0;
    std::vector<std::string> warnings;
    const pngset pngs = encodetextures(textured, {}, warnings);
    tavrik::core::result<gltfdocument> d = makegltf(textured, pngs, {}, gltfform::separate, "a b%");
    ASSERT_TRUE(d) << d.error().text;
    ASSERT_EQ(d->files.size(), 2u);
    EXPECT_EQ(d->files[0].name, "a b%.bin");
    EXPECT_EQ(d->files[1].name, "a b%_0_my_tex.png");
    // The file on disk keeps the plain name while the URI is percent-encoded: the space becomes
    // %20 and the percent sign itself %25.
    EXPECT_NE(d->json.find("\"uri\": \"a%20b%25.bin\""), std::string::npos);
    scratchdir dir;
    tavrik::core::result<void> written = writegltf(*d, dir.path("a b%.gltf"), gltfform::separate);
    ASSERT_TRUE(written) << written.error().text;
    // Reading back from disk follows those URIs, so the encoded names have to lead to the files
    // just written.
    std::optional<tinygltf::Model> g = readgltffile(dir.path("a b%.gltf"));
    ASSERT_TRUE(g);
    expectsamedrawing(textured, *g);
    ASSERT_EQ(g->images.size(), 1u);
    EXPECT_EQ(g->images[0].image, (std::vector<unsigned char>{1, 2, 3, 255}));
}
