// The glTF model import on documents made here: nodes and their transforms, materials from the
// glTF's own fields, textures, skins and their joint animations, several scenes, and what the
// DS cannot hold as errors with their figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include <glm/gtc/quaternion.hpp>

#include "core/fileheader.h"
#include "ds/anim/readanim.h"
#include "ds/import/importgltf.h"
#include "ds/scene/animate.h"
#include "ds/scene/loadscene.h"
#include "gltfmaker.h"
#include "support/boxcheck.h"

using namespace tavrik;
using namespace tavrik::ds;

namespace
{

// Neighbouring texels differ both ways, so an image shifted by one texel would not compare equal.
// The channels are 0 or 255, which 5-bit colour keeps exactly.
core::image checker(int w, int h)
{
    core::image img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.texels.push_back((x + y) % 2 ? core::rgba{255, 0, 0, 255}
                                             : core::rgba{0, 0, 255, 255});
    return img;
}

// Takes the document the whole way: .glb bytes, import, DS model bytes, then the scene loader. The
// tests therefore check what was written to the model file, not the importer's own data. A failure
// is recorded here and gives nullopt, so callers still have to assert on the result.
std::optional<scene> imported(const gltfmaker& m, importedfile* file = nullptr,
                              const importoptions& o = {})
{
    const core::result<importedfile> f = importgltf(m.glb(), true, "", o);
    if (!f) {
        ADD_FAILURE() << f.error().text;
        return std::nullopt;
    }
    // The imported file is handed out before the scene is loaded, so a test can also read the
    // animation bytes beside the model.
    if (file) *file = *f;
    core::result<scene> s = loadscenebytes(f->model, std::nullopt);
    // The message is evaluated only when the check fails, so error() is not asked of a good
    // result.
    EXPECT_TRUE(s) << s.error().text;
    if (!s) return std::nullopt;
    return std::move(*s);
}

void expectnear(const glm::vec3& a, const glm::vec3& b)
{
    // Positions are kept in steps of 1/4096, about 0.00024, so the tolerance allows roughly four
    // steps.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(a[c], b[c], 1e-3) << "component " << c;
}

// The positions drawn, sorted, against those expected, sorted: the strips take the corners in
// an order of their own.
void expectcorners(const scenepolygon& p, std::vector<glm::vec3> want)
{
    std::vector<glm::vec3> got;
    // Rounding to thousandths comes before sorting. Otherwise tiny differences in x could put two
    // corners in another order, and equal sets would compare as different.
    for (const scenevertex& v : p.vertices)
        got.push_back(glm::round(v.position * 1000.0f) / 1000.0f);
    for (glm::vec3& v : want)
        v = glm::round(v * 1000.0f) / 1000.0f;
    auto less = [](const glm::vec3& a, const glm::vec3& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    };
    std::sort(got.begin(), got.end(), less);
    std::sort(want.begin(), want.end(), less);
    // The lengths are compared too, so a corner drawn twice fails even when its position is right.
    EXPECT_EQ(got, want);
}

// Finds a polygon by its material, since the order of the polygons is the importer's affair. The
// reference points into the model, and at(0) throws if there are no polygons at all.
const scenepolygon& drawnwith(const scenemodel& m, int material)
{
    for (const scenepolygon& p : m.polygons)
        if (p.material == material) return p;
    ADD_FAILURE() << "no polygon of material " << material;
    return m.polygons.at(0);
}

} // namespace

// A hierarchy with a turned and scaled node, a textured unlit quad, a lit two-sided translucent
// one, wraps and a texture transform: the DS model has their nodes, materials and draws.
TEST(importgltf, nodesandmaterials)
{
    gltfmaker m;
    const int body = m.node("body", -1, {1, 2, 3});
    // This reference must be finished with before the next call to node, which may move the
    // vector's storage.
    tinygltf::Node& b = m.g.nodes[std::size_t(body)];
    const glm::quat q = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    // glTF stores a quaternion with w last, while glm's constructor takes it first, so the parts
    // are named one by one.
    b.rotation = {q.x, q.y, q.z, q.w};
    b.scale = {2, 2, 2};
    // The parent's scale doubles the offset and its turn about y leaves it alone, so the arm ends
    // at (1, 2 + 2, 3) in the world.
    const int arm = m.node("arm", body, {0, 1, 0});
    const int img = m.image("tiles", checker(16, 8));
    // These wrap modes are mirrored repeat across and clamp to edge down, checked below as repeat
    // with flip in s and no repeat in t.
    const int flat = m.material("flat", true, img, 33648, 33071);
    tinygltf::TextureInfo& info =
        m.g.materials[std::size_t(flat)].pbrMetallicRoughness.baseColorTexture;
    tinygltf::Value::Object t;
    t["offset"] =
        tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(0.5), tinygltf::Value(0.0)});
    t["scale"] =
        tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(2.0), tinygltf::Value(2.0)});
    info.extensions["KHR_texture_transform"] = tinygltf::Value(t);
    const int shiny = m.material("shiny", false);
    tinygltf::Material& sh = m.g.materials[std::size_t(shiny)];
    sh.doubleSided = true;
    sh.alphaMode = "BLEND";
    sh.pbrMetallicRoughness.baseColorFactor = {1, 0.5, 0, 0.5};
    sh.emissiveFactor = {0, 0, 1};
    tinygltf::Primitive& p = m.mesh(arm, quadcorners(0, 0, 1, 1), quadtriangles, flat);
    // v runs downward in glTF, so the bottom corners get 1 and the top ones 0.
    p.attributes["TEXCOORD_0"] = m.floats({0, 1, 1, 1, 1, 0, 0, 0}, 2);
    // The first corner shows the body's transform at work: (2, 0, 0) is doubled to (4, 0, 0),
    // turned to (0, 0, -4) and moved to (1, 2, -1).
    m.mesh(body, quadcorners(2, 0, 3, 1), quadtriangles, shiny);
    m.g.scenes[0].name = "model";

    const std::optional<scene> s = imported(m);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->models.size(), 1u);
    const scenemodel& got = s->models[0];
    EXPECT_EQ(got.name, "model");
    ASSERT_EQ(got.nodes.size(), 2u);
    EXPECT_EQ(got.nodes[0].name, "body");
    EXPECT_EQ(got.nodes[1].name, "arm");
    EXPECT_EQ(got.nodes[1].parent, 0);
    // A quarter turn about an axis gives a matrix of zeros and ones, with signs, which the shorter
    // pivot form can hold.
    EXPECT_EQ(got.nodes[0].form, rotationform::pivot);
    expectnear(glm::vec3(got.nodes[1].world[3]), {1, 4, 3});
    ASSERT_EQ(got.materials.size(), 2u);
    const scenematerial& f = got.materials[0];
    EXPECT_EQ(f.name, "flat");
    EXPECT_EQ(f.lights, 0u);
    EXPECT_TRUE(f.repeats && f.flips);
    EXPECT_FALSE(f.repeatt);
    EXPECT_TRUE(f.texmatrix);
    EXPECT_EQ(f.texgen, 1);
    EXPECT_EQ(f.texscale, glm::vec2(2, 2));
    EXPECT_EQ(f.textranslation, glm::vec2(0.5, 0));
    EXPECT_EQ(f.texname, "tiles");
    ASSERT_GE(f.texture, 0);
    const scenetexture& tex = s->textures[std::size_t(f.texture)];
    EXPECT_EQ(tex.img.width, 16);
    // The colours are compared exactly, so neither the choice of format nor the palette may change
    // a texel.
    EXPECT_EQ(tex.img.texels, checker(16, 8).texels);
    const scenematerial& l = got.materials[1];
    EXPECT_EQ(l.lights, 1u);
    EXPECT_TRUE(l.front && l.back);
    // Alpha has 5 bits: 0.5 * 31 = 15.5, which rounds to 16.
    EXPECT_EQ(l.alpha, 16);
    EXPECT_NE(l.polygonid, 0);
    // Green 0.5 also becomes 16 of 31. Widened to 8 bits that is 128 + 4 = 132, so the value
    // expected is 132 / 255, about 0.518, and not 0.5.
    expectnear(l.diffuse, glm::vec3(1, (16 << 3 | 16 >> 2) / 255.0f, 0));
    expectnear(l.emission, {0, 0, 1});
    // each quad's two triangles as one quad, the second in the body's space
    EXPECT_EQ(got.counted, (counts{8, 2, 0, 2}));
    // The figures stored in the model's header must agree with those counted from what its lists
    // draw.
    EXPECT_EQ(got.header, got.counted);
    ASSERT_EQ(got.polygons.size(), 2u);
    // (2, 0, 0) to (3, 1, 0) turned a quarter about y, doubled and moved to (1, 2, 3)
    expectcorners(drawnwith(got, 1), {{1, 2, -1}, {1, 2, -3}, {1, 4, -3}, {1, 4, -1}});
    const scenepolygon& flatquad = drawnwith(got, 0);
    // The vertices keep the coordinates the glTF gave. The offset and scale are held in the
    // material's texture matrix and must not be applied to the vertices as well.
    for (const scenevertex& v : flatquad.vertices) // the texture coordinates of its corner
        EXPECT_EQ(v.uv, glm::vec2(v.local.x > 0.5f ? 1 : 0, v.local.y > 0.5f ? 0 : 1));
    ASSERT_TRUE(got.box);
    for (int c = 0; c < 3; ++c) {
        // The box stored in the header is rounded to the file's own steps, so it is compared with
        // the drawn one within a tolerance worked out from the model and the value.
        EXPECT_NEAR(got.box->min[c], got.headerbox.min[c], boxtolerance(got, got.box->min[c]));
        EXPECT_NEAR(got.box->max[c], got.headerbox.max[c], boxtolerance(got, got.box->max[c]));
    }
}

// A skin of two joints, one moved by an animation: the rest pose and every frame of its joint
// animation put each vertex where glTF's skinning does.
TEST(importgltf, skinandanimation)
{
    gltfmaker m;
    const int root = m.node("root");
    const int upper = m.node("upper", root, {0, 1, 0});
    const int lower = m.node("lower", upper, {0, 2, 0});
    const int skinned = m.node("skinned", root);
    const std::vector<glm::vec3> corners{{-1, 1, 0}, {1, 1, 0}, {1, 3, 0}, {-1, 3, 0}};
    tinygltf::Primitive& p = m.mesh(skinned, corners, quadtriangles, m.material("m", true));
    // These numbers index the skin's joint list, not the document's nodes: 0 is upper and 1 is
    // lower. The last corner is shared by both, a quarter to upper and three quarters to lower.
    p.attributes["JOINTS_0"] = m.joints({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0});
    p.attributes["WEIGHTS_0"] =
        m.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0.25f, 0.75f, 0, 0}, 4);
    tinygltf::Skin k;
    // The order here sets the order of the inverse bind matrices. They are stored by columns, so
    // the translation undoing each joint's rest height, -1 and then -3, is in the last four
    // numbers.
    k.joints = {upper, lower};
    // the joints' worlds at rest are translations to y 1 and y 3
    k.inverseBindMatrices = m.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1,
                                      1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -3, 0, 1},
                                     16);
    m.g.skins.push_back(k);
    m.g.nodes[std::size_t(skinned)].skin = 0;
    // the lower joint turns a quarter about z over one second
    tinygltf::Animation a;
    a.name = "bend";
    tinygltf::AnimationSampler sm;
    const glm::quat end = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    sm.input = m.floats({0, 1}, 1);
    // The first key is the identity, (0, 0, 0, 1), and both keys are written with w last.
    sm.output = m.floats({0, 0, 0, 1, end.x, end.y, end.z, end.w}, 4);
    a.samplers.push_back(sm);
    tinygltf::AnimationChannel ch;
    ch.sampler = 0;
    ch.target_node = lower;
    ch.target_path = "rotation";
    a.channels.push_back(ch);
    m.g.animations.push_back(a);

    importedfile f;
    std::optional<scene> s = imported(m, &f);
    ASSERT_TRUE(s);
    ASSERT_TRUE(f.anim);
    EXPECT_EQ(f.animations, 1);
    const scenemodel& got = s->models[0];
    ASSERT_EQ(got.polygons.size(), 1u);
    EXPECT_TRUE(got.polygons[0].skinned);
    // At rest each joint's world and its inverse bind matrix cancel, so the corners must come back
    // where the mesh put them.
    expectcorners(got.polygons[0], corners);

    core::result<animfile> anims = readanimfile(*f.anim);
    ASSERT_TRUE(anims) << anims.error().text;
    ASSERT_EQ(anims->joints.size(), 1u);
    EXPECT_EQ(anims->joints[0].name, "bend");
    // One second at 30 frames a second, with both ends counted, makes 31 frames, numbered 0 to 30.
    EXPECT_EQ(anims->joints[0].framecount, 31);
    std::vector<std::string> warnings;
    // Showing a frame changes the scene, so the test poses a copy.
    scene work = *s;
    const std::vector<animfile> files{*anims}; // the bound animations point into them
    const modelanims bound = bindanims(work, work.models[0], files, true, warnings);
    // The start, the middle and the end: turns of 0, 45 and 90 degrees. The middle frame falls
    // between the two keys, so it tests the interpolation as well.
    for (int frame : {0, 15, 30}) {
        SCOPED_TRACE(frame);
        showframe(work, work.models[0], bound, 0, frame, glm::mat4(1.0f));
        const float angle = glm::radians(90.0f) * float(frame) / 30.0f;
        // turned about the lower joint at (0, 3)
        auto turned = [&](glm::vec3 v) {
            // At frame 30 the corner (1, 3, 0) lies (1, 0, 0) from the joint, turns to (0, 1, 0)
            // and ends at (0, 4, 0).
            const glm::vec3 d = v - glm::vec3(0, 3, 0);
            return glm::vec3(0, 3, 0) + glm::vec3(std::cos(angle) * d.x - std::sin(angle) * d.y,
                                                  std::sin(angle) * d.x + std::cos(angle) * d.y, 0);
        };
        // The first two corners follow upper, which does not move. The last is a weighted mean: at
        // frame 30 it is 0.25 * (-1, 3, 0) + 0.75 * (0, 2, 0) = (-0.25, 2.25, 0).
        expectcorners(work.models[0].polygons[0],
                      {corners[0], corners[1], turned(corners[2]),
                       0.25f * corners[3] + 0.75f * turned(corners[3])});
    }
}

// Each scene a model of the file.
TEST(importgltf, scenesaremodels)
{
    gltfmaker m;
    m.mesh(m.node("a"), quadcorners(0, 0, 1, 1), quadtriangles);
    m.g.scenes[0].name = "first";
    m.g.scenes.emplace_back();
    m.g.scenes[1].name = "second";
    // The maker's node method puts top nodes in scene 0, so the second scene's node is added by
    // hand.
    tinygltf::Node n;
    n.name = "b";
    m.g.nodes.push_back(n);
    m.g.scenes[1].nodes = {int(m.g.nodes.size()) - 1};
    m.mesh(int(m.g.nodes.size()) - 1, quadcorners(0, 0, 2, 2), quadtriangles);
    const std::optional<scene> s = imported(m);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->models.size(), 2u);
    EXPECT_EQ(s->models[0].name, "first");
    EXPECT_EQ(s->models[1].name, "second");
    // The larger quad belongs to the second scene, so its box shows that the geometry went to the
    // right model.
    EXPECT_EQ(s->models[1].box->max, glm::vec3(2, 2, 0));
}

// What the DS cannot hold: an error with its figures, or a warning for what is cut.
TEST(importgltf, limits)
{
    struct limitcase {
        const char* name;
        std::function<void(gltfmaker&)> make;
        std::string error;   // "": imports
        std::string warning; // with an import: its one warning
        importoptions o{};
    };
    // Puts one picture on a unit quad with the given texture coordinates, two numbers for each
    // corner. Adding the floats leaves the mesh list alone, so the primitive's reference still
    // holds.
    auto textured = [](gltfmaker& m, int w, int h, std::vector<float> uv) {
        const int mat = m.material("t", true, m.image("pic", checker(w, h)));
        m.mesh(m.node("n"), quadcorners(0, 0, 1, 1), quadtriangles, mat).attributes["TEXCOORD_0"] =
            m.floats(uv, 2);
    };
    // The same 12x8 picture is refused further down. It is built apart from the table so that its
    // resize option can be set, and it must then import without a note.
    limitcase resize{"a picture of no texture size, resized",
                     [&](gltfmaker& m) {
                         textured(m, 12, 8, {0, 0, 1, 0, 1, 1, 0, 1});
                     },
                     "", ""};
    resize.o.resize = true;
    // The figures lie just past what can be held: 40000 units against 8 * 4096 = 32768, and 9 *
    // 256 = 2304 texels against 2048.
    const limitcase cases[] = {
        {"a vertex past every scale",
         [](gltfmaker& m) { m.mesh(m.node("n"), quadcorners(0, 0, 40000, 1), quadtriangles); },
         "model 'x': a vertex lies 40000 units from the origin of the node that draws it: the DS "
         "holds 8 times its position scale, at most 4096",
         ""},
        {"texture coordinates past 16 bits",
         [&](gltfmaker& m) {
             textured(m, 256, 256, {0, 0, 9, 0, 9, 1, 0, 1});
         },
         "model 'x': polygon 'polygon0': its texture coordinates reach (9, 0) on a 256x256 "
         "texture: the DS holds 2048 texels each way",
         ""},
        {"a picture of no texture size",
         [&](gltfmaker& m) {
             textured(m, 12, 8, {0, 0, 1, 0, 1, 1, 0, 1});
         },
         "image 0 'pic': 12x8 pixels: a texture's width and height are powers of two from 8 to "
         "1024 (--resize makes them so)",
         ""},
        resize,
        {"300 nodes",
         [](gltfmaker& m) {
             // The message counts 301 nodes, one more than are made here. These nodes have no
             // meshes, so the document also has no buffer.
             for (int i = 0; i < 300; ++i)
                 m.node("n" + std::to_string(i));
         },
         "model 'x': 301 nodes: a model holds 255", ""},
        {"a node name of 20 bytes",
         [](gltfmaker& m) {
             // The first 16 of the name's 20 bytes are "twenty_bytes_of_", the cut form the
             // warning quotes.
             m.mesh(m.node("twenty_bytes_of_name"), quadcorners(0, 0, 1, 1), quadtriangles);
         },
         "",
         "node 'twenty_bytes_of_name' is named 'twenty_bytes_of_': a name holds 16 bytes and names "
         "one node"},
        {"the export's extras holding other types",
         [](gltfmaker& m) {
             using value = tinygltf::Value;
             // Wraps the fields under the key the importer looks for in extras. Several below have
             // the wrong type, such as a string for an index or a number for a flag, and the
             // import must still go through without a note.
             auto tavrik = [](value::Object o) {
                 return value(value::Object{{"tavrik", value(o)}});
             };
             const value groups(value::Array{value(value::Array{value(1), value(4)})});
             const int mat = m.material("m", false);
             m.g.materials[std::size_t(mat)].extras =
                 tavrik({{"index", value(std::string("0"))}, {"front", value(1)}});
             const int n = m.node("n");
             m.g.nodes[std::size_t(n)].extras =
                 tavrik({{"hidden", value(2)}, {"compensates", value(std::string("yes"))}});
             // The four indices are the quad's corners in order, agreeing with the 4 in the group,
             // not two triangles of three.
             m.mesh(n, quadcorners(0, 0, 1, 1), {0, 1, 2, 3}, mat).extras = tavrik(
                 {{"polygons",
                   value(value::Array{value(value::Object{{"groups", groups},
                                                          {"normals", value(1)},
                                                          {"colours", value(std::string("no"))},
                                                          {"draw", value(0.5)}})})}});
         },
         "", ""},
        {"lines",
         [](gltfmaker& m) {
             // The second mesh still has triangles, so the model has something to draw once the
             // lines are left out.
             m.mesh(m.node("n"), quadcorners(0, 0, 1, 1), quadtriangles).mode = TINYGLTF_MODE_LINE;
             m.mesh(m.node("o"), quadcorners(0, 0, 1, 1), quadtriangles);
         },
         "", "mesh 'n': points and lines are left out: the DS draws triangles and quads"},
    };
    for (const limitcase& c : cases) {
        SCOPED_TRACE(c.name);
        gltfmaker m;
        c.make(m);
        importoptions o = c.o;
        // The fixed name is the 'x' that the expected messages quote.
        o.name = "x";
        // The importer is called directly, since the imported helper would report an expected
        // error as a failure and would not show the notes.
        const core::result<importedfile> f = importgltf(m.glb(), true, "", o);
        if (!c.error.empty()) {
            // This has to stop the test when the import succeeds, because the next line reads an
            // error that would not be there.
            ASSERT_FALSE(f);
            EXPECT_EQ(f.error().text, c.error);
            continue;
        }
        ASSERT_TRUE(f) << f.error().text;
        if (c.warning.empty()) {
            EXPECT_TRUE(f->notes.empty());
        } else {
            // Exactly one note is allowed, so an extra warning fails the case, and the check also
            // guards the index below.
            ASSERT_EQ(f->notes.size(), 1u);
            EXPECT_EQ(f->notes[0].text, c.warning);
            EXPECT_EQ(f->notes[0].level, core::severity::warning);
        }
    }
}
