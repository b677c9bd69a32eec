// Material animations in the export: a fixture model with an animation of each kind, all named
// as the model, is one glTF animation that validates and shows at every frame what the DS
// shows (texture transforms, colours and alpha, each pattern frame's texture in the atlas);
// atlases for each wrap mode, reach and mix of sizes; the samples' archives the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "animwriter.h"
#include "ds/anim/evaluate.h"
#include "ds/anim/readanim.h"
#include "ds/export/atlas.h"
#include "ds/export/gltf.h"
#include "ds/scene/loadscene.h"
#include "external.h"
#include "matcheck.h"
#include "programs/shared/loadinput.h"
#include "support/capture.h"
#include "support/dsfixture.h"
#include "support/readback.h"
#include "support/samples.h"

using namespace tavrik::ds;
using json = nlohmann::json;

namespace
{

constexpr std::uint32_t constant = 1u << 29;

// 64 · width / 8 direct colours, each texel its own (t > 0), or the left half red and the
// right half blue (t = 0).
std::vector<std::uint16_t> texels(int t, int width = 8)
{
    if (t == 0) return halves(red, blue);
    std::vector<std::uint16_t> out;
    for (int i = 0; i < 8 * width; ++i)
        out.push_back(static_cast<std::uint16_t>(0x8000 | (i & 31) | ((i >> 5) + 4 * t) << 5 |
                                                 (t * 7 & 31) << 10));
    return out;
}

std::uint32_t fx(double v)
{
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 4096)));
}

// The model 'm' of one quad per material on one node: material 0 shows textures "t", then "t1"
// and "t2" (of `widths`) from a pattern, its wraps the bits of `repeat`, its texture coordinates
// reaching (s, t) texels; material 1 with a texture transform that scrolls, turns and scales;
// material 2 lit, its diffuse, alpha and emission from a colour animation. Each animation is
// named 'm', and a joint animation 'm' slides the node.
struct fixture {
    bytes model;
    std::vector<bytes> anims; // joint, pattern, texture transform, colour
};

fixture everykind(std::uint8_t repeat = 0x0B, float s = 16, float t = 12,
                  std::array<int, 2> widths = {8, 16})
{
    fixturemodel m{"m",
                   {quadlist(quad{.s1 = s, .t1 = t}), quadlist(quad{.x0 = 1, .x1 = 3}),
                    quadlist(quad{.x0 = -3, .x1 = -1, .normal = true})},
                   false,
                   {}};
    fixture f;
    f.model = fixturefile({m}, texels(0), {texels(1, widths[0]), texels(2, widths[1])});
    setmaterialword(f.model, 0, 0, 0x14, static_cast<std::uint32_t>(repeat) << 16);
    setmaterialword(f.model, 0, 1, 0x14, 0x3u << 16);
    setmaterialword(f.model, 0, 2, 0x0C, frontopaque | 1);        // light 0
    setmaterialword(f.model, 0, 2, 0x04, 0x4210 | 0x2108u << 16); // diffuse 16, ambient 8

    f.anims.push_back(slidefile({{"m", 6, 0.25f, 0}}));
    wpattern p;
    p.frames = 6;
    p.texnames = {"t1", "t2", "t", "gone"}; // "gone" is in no texture block: "t" shows
    p.mats = {{"mat0", {{0, 0, 0}, {2, 1, 0}, {4, 2, 0}, {5, 3, 0}}}};
    f.anims.push_back(writeanimfile("BTP0", "PAT0", {{"m", writepattern(p)}}));

    wsrtmat srt{"mat1", {}};
    const std::uint32_t six = 6;
    srt.parts[0] = {six | constant, fx(1.5), {}};
    srt.parts[1] = {six | constant, fx(1), {}};
    srt.parts[2] = {six, 0, {}};
    for (int k = 0; k < 6; ++k) {
        const double a = k * 0.4;
        srt.parts[2].samples.push_back(static_cast<std::int32_t>(fx(std::sin(a))));
        srt.parts[2].samples.push_back(static_cast<std::int32_t>(fx(std::cos(a))));
    }
    srt.parts[3] = {six, 0, {0, 1024, 2048, 3072, 4096, 5120}};
    srt.parts[4] = {six | constant, fx(0.125), {}};
    wsrt transform{6, 0, 0, {srt}};
    f.anims.push_back(writeanimfile("BTA0", "SRT0", {{"m", writesrt(transform)}}));

    wcolmat c;
    c.name = "mat2";
    c.parts[0].word = constant | 0x03E0; // diffuse green
    c.parts[1].word = constant | 0x7C00; // ambient blue: glTF has none
    c.parts[2].word = constant;          // specular black, as at rest
    c.parts[3].word = constant | 0x001F; // emission red
    c.parts[4].word = six << 16;         // alpha falls to 0
    c.parts[4].samples = {31, 25, 19, 12, 6, 0};
    wmatanim colours{6, {c}};
    f.anims.push_back(writeanimfile("BMA0", "MAT0", {{"m", writematanim(colours)}}));
    return f;
}

struct exported {
    scene s;
    std::vector<animfile> files;
    std::vector<modelanims> bound;
    gltfdocument d;
};

// The fixture's scene with its animations bound, exported as .glb.
std::optional<exported> exportfixture(const fixture& f, bool animated = true,
                                      const gltfoptions& o = {})
{
    tavrik::core::result<scene> s = loadscenebytes(f.model, std::nullopt);
    EXPECT_TRUE(s) << s.error().text;
    if (!s) return std::nullopt;
    exported e{std::move(*s), {}, {}, {}};
    for (const bytes& a : f.anims)
        if (tavrik::core::result<animfile> r = readanimfile(a)) e.files.push_back(std::move(*r));
    EXPECT_EQ(e.files.size(), f.anims.size());
    std::vector<std::string> warnings;
    if (animated) e.bound.push_back(bindanims(e.s, e.s.models[0], e.files, false, warnings));
    EXPECT_TRUE(warnings.empty());
    const pngset pngs = encodetextures(e.s, {}, warnings);
    tavrik::core::result<gltfdocument> d = makegltf(e.s, pngs, o, gltfform::binary, "m", e.bound);
    EXPECT_TRUE(d) << d.error().text;
    if (!d) return std::nullopt;
    e.d = std::move(*d);
    return e;
}

// The validator's report of every file: no error and no warning (its information that it checks
// KHR_animation_pointer only in part is no warning).
void expectvalid(const std::vector<std::string>& files)
{
    const std::map<std::string, std::string> reports = validate(files);
    for (const std::string& f : files) {
        const auto at = reports.find(f);
        EXPECT_EQ(at == reports.end() ? "no report" : at->second, "0 errors, 0 warnings") << f;
    }
}

} // namespace

TEST(materialanims, everykindatevery)
{

    const std::optional<exported> e = exportfixture(everykind());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->d.animations, 1);
    EXPECT_EQ(e->d.leftout,
              std::vector<std::string>{"model 0 'm': the ambient colour of material 'mat2'"});
    const std::optional<readexport> r = readexportof(glbbytes(e->d));
    ASSERT_TRUE(r);
    EXPECT_EQ(expectmaterialframes(e->s, e->s.models[0], e->bound[0], *r, 0), 6);

    const json& doc = r->doc;
    EXPECT_EQ(doc["extensionsUsed"],
              json({"KHR_animation_pointer", "KHR_materials_unlit", "KHR_texture_transform"}));
    EXPECT_FALSE(doc.contains("extensionsRequired"));
    // one animation: the joint channel and each material's
    const json& anim = doc["animations"][0];
    EXPECT_EQ(anim["name"], "m");
    std::set<std::string> targets;
    for (const json& c : anim["channels"])
        targets.insert(
            c["target"]["path"] == "pointer"
                ? c["target"]["extensions"]["KHR_animation_pointer"]["pointer"].get<std::string>()
                : "node " + c["target"]["path"].get<std::string>());
    const std::string tt = "/pbrMetallicRoughness/baseColorTexture/extensions/"
                           "KHR_texture_transform/";
    EXPECT_EQ(targets, (std::set<std::string>{
                           "node translation", "/materials/0" + tt + "offset",
                           "/materials/0" + tt + "scale", "/materials/1" + tt + "offset",
                           "/materials/1" + tt + "rotation", "/materials/1" + tt + "scale",
                           "/materials/2/pbrMetallicRoughness/baseColorFactor",
                           "/materials/2/emissiveFactor"}));
    EXPECT_EQ(doc["materials"][2]["alphaMode"], "BLEND");
    // the texture transform keeps the file's numbers, frame 0 those of the static form
    const srtanim& srt = e->files[2].srts[0];
    const std::vector<pointerchannel> channels = pointerchannels(doc, r->g, 0);
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        json at = {{"materials", doc["materials"]}};
        pointersat(at, channels, f / 30.0);
        const json& t = at["materials"][1]["pbrMetallicRoughness"]["baseColorTexture"]["extensions"]
                          ["KHR_texture_transform"];
        const texsrt want = *evaluatesrt(srt, 0, f);
        const double length = std::hypot(want.rotation.sin, want.rotation.cos);
        EXPECT_NEAR(t["offset"][0].get<double>(), want.transs, 1e-6);
        EXPECT_NEAR(t["offset"][1].get<double>(), want.transt, 1e-6);
        EXPECT_NEAR(t["rotation"].get<double>(), std::atan2(-want.rotation.sin, want.rotation.cos),
                    1e-6);
        EXPECT_NEAR(t["scale"][0].get<double>(), want.scales * length, 1e-6);
        EXPECT_NEAR(t["scale"][1].get<double>(), want.scalet * length, 1e-6);
    }

    // without the material animations: no pointer, and the textures as they were
    fixture joints = everykind();
    joints.anims.resize(1);
    const std::optional<exported> plain = exportfixture(joints);
    ASSERT_TRUE(plain);
    const json pdoc = json::parse(plain->d.json);
    EXPECT_EQ(pdoc["extensionsUsed"], json({"KHR_materials_unlit"}));
    EXPECT_EQ(pdoc["images"].size(), 1u);
    EXPECT_EQ(doc["images"].size(), 2u); // "t", and material 0's atlas
    EXPECT_TRUE(plain->d.leftout.empty());

    if (std::string why = novalidator(); !why.empty()) GTEST_SKIP() << why;
    scratchdir dir;
    expectvalid(exportboth(e->s, dir.path(""), "m", e->bound));
}

// Materials stored at alpha 0: material 1 stays there (its texture scrolls), material 2's colour
// animation takes its alpha from 31 down to 0. Hidden, both are blended from alpha 0 and show at
// every frame what the DS shows. With the wire rule material 1 is its edges, opaque, its
// transform still animated; material 2 keeps its triangles for the frames that fill them, and
// its edges at alpha 0 are named as left out.
TEST(materialanims, alphazero)
{
    fixture f = everykind();
    const std::uint32_t clear = frontopaque & ~(31u << 16);
    setmaterialword(f.model, 0, 1, 0x0C, clear);
    setmaterialword(f.model, 0, 2, 0x0C, clear | 1); // light 0
    const std::string ambient = "the ambient colour of material 'mat2'";
    const std::string edges =
        "the edges of material 'mat2' in its frames at alpha 0 (its polygons are filled for the "
        "others)";
    struct rulecase {
        const char* name;
        alphazero rule;
        int mode1;          // material 1's primitive
        std::string alpha1; // its alpha mode
        double rest1;       // its alpha
        std::string leftout;
    };
    const rulecase cases[] = {
        {"hidden", alphazero::hidden, TINYGLTF_MODE_TRIANGLES, "BLEND", 0, ambient},
        {"wire", alphazero::wire, TINYGLTF_MODE_LINE, "OPAQUE", 1, edges + ", " + ambient}};
    scratchdir dir;
    std::vector<std::string> files;
    for (const rulecase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<exported> e = exportfixture(f, true, {.alpha0 = c.rule});
        ASSERT_TRUE(e);
        EXPECT_EQ(e->d.leftout, std::vector<std::string>{"model 0 'm': " + c.leftout});
        const std::vector<std::uint8_t> glb = glbbytes(e->d);
        files.push_back(dir.write(std::string(c.name) + ".glb", glb));
        const std::optional<readexport> r = readexportof(glb);
        ASSERT_TRUE(r);
        EXPECT_EQ(expectmaterialframes(e->s, e->s.models[0], e->bound[0], *r, 0), 6);
        std::map<int, int> modes;
        for (const tinygltf::Mesh& mesh : r->g.meshes)
            for (const tinygltf::Primitive& p : mesh.primitives)
                modes[p.material] = p.mode;
        EXPECT_EQ(modes,
                  (std::map<int, int>{
                      {0, TINYGLTF_MODE_TRIANGLES}, {1, c.mode1}, {2, TINYGLTF_MODE_TRIANGLES}}));
        const json& mats = r->doc["materials"];
        EXPECT_EQ(mats[1].value("alphaMode", "OPAQUE"), c.alpha1);
        EXPECT_EQ(mats[1]["pbrMetallicRoughness"]["baseColorFactor"][3], c.rest1);
        EXPECT_EQ(mats[2]["alphaMode"], "BLEND");
        EXPECT_EQ(mats[2]["pbrMetallicRoughness"]["baseColorFactor"][3], 0.0);
    }
    if (std::string why = novalidator(); !why.empty()) GTEST_SKIP() << why;
    expectvalid(files);
}

// Each wrap mode and reach of a patterned material: the frames show the DS's texels, from cells
// padded where the sampler cannot wrap.
TEST(materialanims, atlaswraps)
{
    struct wrapcase {
        const char* name;
        std::uint8_t repeat; // bits 0-1 repeat in s, t; 2-3 flip
        float s, t;          // the quad's far texture coordinates, in texels
        std::array<int, 2> widths;
        bool cut; // reaching past what a cell holds
    };
    const wrapcase cases[] = {
        {"clamped, reaching past", 0x00, 14, 11, {8, 8}, false},
        {"repeat, within", 0x03, 8, 8, {8, 8}, false},
        {"repeat s, mirror t, two sizes", 0x0B, 16, 12, {8, 16}, false},
        {"mirrored, two sizes", 0x0F, 20, 20, {16, 8}, false},
        {"repeat, far along both", 0x03, 80, 80, {16, 8}, true},
    };
    scratchdir dir;
    std::vector<std::string> files;
    for (const wrapcase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<exported> e = exportfixture(everykind(c.repeat, c.s, c.t, c.widths));
        ASSERT_TRUE(e);
        const bool cut = !e->d.leftout.empty() &&
                         e->d.leftout[0].find("the repeat of patterned material 'mat0' past its "
                                              "atlas cells") != std::string::npos;
        EXPECT_EQ(cut, c.cut);
        const std::vector<std::uint8_t> glb = glbbytes(e->d);
        files.push_back(dir.write(std::string(c.name) + ".glb", glb));
        if (c.cut) continue;
        const std::optional<readexport> r = readexportof(glb);
        ASSERT_TRUE(r);
        expectmaterialframes(e->s, e->s.models[0], e->bound[0], *r, 0);
    }
    if (std::string why = novalidator(); !why.empty()) GTEST_SKIP() << why;
    expectvalid(files);
}

// The atlas's layout: the axis its cells span, what they hold, and when it is too large; only
// the textures' sizes count here.
TEST(planatlas, layout)
{
    struct layoutcase {
        const char* name;
        std::vector<glm::ivec2> sizes; // the rest texture's, then the patterns'
        bool repeats, repeatt;
        glm::dvec2 reach; // the box of texture coordinates, from (0, 0)
        std::array<bool, 2> spans;
        glm::ivec2 atlas;
        bool cut, large;
    };
    const layoutcase cases[] = {
        {"one size, clamped",
         {{8, 8}, {8, 8}},
         false,
         false,
         {1, 1},
         {true, false},
         {8, 20},
         false,
         false},
        {"repeating further in t",
         {{8, 8}, {8, 8}},
         true,
         true,
         {1, 3},
         {false, true},
         {20, 8},
         false,
         false},
        {"widths differ",
         {{8, 8}, {16, 8}},
         true,
         false,
         {2, 1},
         {false, true},
         {36, 8},
         false,
         false},
        {"both sizes differ",
         {{8, 8}, {16, 16}},
         true,
         true,
         {2, 2},
         {false, false},
         {18, 36},
         false,
         false},
        // the first cell holds texels -1 to 41 in s, of the 0 to 72 it reaches
        {"past four sizes",
         {{8, 8}, {16, 16}},
         true,
         true,
         {9, 1},
         {false, false},
         {74, 28},
         true,
         false},
        {"too large",
         {{2048, 1024}, {2048, 1024}, {2048, 1024}},
         false,
         false,
         {1, 1},
         {false, true},
         {6150, 1024},
         false,
         true},
    };
    for (const layoutcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<scenetexture> textures(c.sizes.size());
        std::vector<texstate> shown;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            textures[i].img.width = c.sizes[i].x;
            textures[i].img.height = c.sizes[i].y;
            shown.push_back({static_cast<int>(i)});
        }
        scenematerial rest;
        rest.texture = 0;
        rest.repeats = c.repeats;
        rest.repeatt = c.repeatt;
        const atlasplan a = planatlas(textures, rest, shown, glm::dvec2(0.0), c.reach);
        ASSERT_EQ(a.cells.size(), c.sizes.size());
        EXPECT_EQ(a.spans, c.spans);
        EXPECT_EQ(a.size, c.atlas);
        EXPECT_EQ(a.cut, c.cut);
        EXPECT_EQ(toolarge(a), c.large);
        // each cell holds its texture whole, within the atlas, apart from the others
        for (std::size_t i = 0; i < a.cells.size(); ++i) {
            const atlascell& cell = a.cells[i];
            EXPECT_TRUE(glm::all(glm::lessThanEqual(cell.lo, glm::ivec2(0))));
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(cell.hi, cell.size)));
            EXPECT_TRUE(glm::all(glm::lessThanEqual(cell.at + cell.hi - cell.lo, a.size)));
            const int stack = a.spans[1] ? 0 : 1;
            if (i > 0) {
                const atlascell& before = a.cells[i - 1];
                EXPECT_LE(before.at[stack] + before.hi[stack] - before.lo[stack], cell.at[stack]);
            }
        }
    }
}

// Every model of the samples' archives (and the loose samples) with the material animations
// found beside it, named after it: each reaches the export, which shows every frame as the DS
// does and validates.
TEST(materialanims, samples)
{
    TAVRIK_NEED_SAMPLES();
    scratchdir dir;
    std::vector<std::string> files;
    std::map<std::string, int> kinds;
    int frames = 0;
    for (const char* input :
         {"show.narc", "lobby.narc", "effects.narc", "phoenix.tavrik", "dragon.tavrik"}) {
        const std::string path = samplesdir() + "/" + input;
        const bool archive = std::string(input).ends_with(".narc");
        for (int k = 0;; ++k) {
            const std::string member = archive ? path + "/" + std::to_string(k) : path;
            tavrik::core::result<tavrik::files::resolved> at = tavrik::programs::openinput(member);
            if (!at || (!archive && k > 0)) break;
            if (at->file.what != tavrik::files::kind::model) continue;
            SCOPED_TRACE(member);
            tavrik::programs::modelsearch search;
            search.anims = true;
            tavrik::core::result<tavrik::programs::loadedmodel> l =
                tavrik::programs::loadmodel(*at, search);
            ASSERT_TRUE(l) << l.error().text;
            std::vector<modelanims> bound;
            std::vector<std::string> warnings;
            for (const scenemodel& m : l->s.models)
                bound.push_back(bindanims(l->s, m, l->anims, false, warnings));
            const pngset pngs = encodetextures(l->s, {}, warnings);
            tavrik::core::result<gltfdocument> d =
                makegltf(l->s, pngs, {}, gltfform::binary, "x", bound);
            ASSERT_TRUE(d) << d.error().text;
            const std::vector<std::uint8_t> glb = glbbytes(*d);
            const std::optional<readexport> r = readexportof(glb);
            ASSERT_TRUE(r);
            std::size_t first = 0;
            for (std::size_t k = 0; k < l->s.models.size(); ++k) {
                const modelanims& a = bound[k];
                kinds["pattern"] += static_cast<int>(a.patterns.size());
                kinds["transform"] += static_cast<int>(a.srts.size());
                kinds["colour"] += static_cast<int>(a.colours.size());
                frames += expectmaterialframes(l->s, l->s.models[k], a, *r, first);
                first += l->s.models[k].materials.size();
            }
            std::string name = member.substr(samplesdir().size() + 1);
            std::replace(name.begin(), name.end(), '/', '-');
            files.push_back(dir.write(name + ".glb", glb));
        }
    }
    // the archives hold all three kinds with their models
    EXPECT_GT(kinds["pattern"], 0);
    EXPECT_GT(kinds["transform"], 0);
    EXPECT_GT(kinds["colour"], 0);
    EXPECT_GT(frames, 1000);
    if (std::string why = novalidator(); !why.empty()) GTEST_SKIP() << why;
    expectvalid(files);
}
