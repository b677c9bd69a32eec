// Animations applied to scenes: which apply to a model, node poses from their parts, the
// materials' textures, texture matrices and colours and the nodes shown at a frame, and frame 0
// of real files.
#include <gtest/gtest.h>

#include <functional>

#include "core/filebytes.h"
#include "displaylist.h"
#include "ds/anim/readanim.h"
#include "ds/scene/animate.h"
#include "ds/scene/loadscene.h"
#include "support/samples.h"

using namespace tavrik::core;
using namespace tavrik::ds;

namespace
{

template <class T> track<T> constant(T v)
{
    track<T> t;
    t.samples = {v};
    return t;
}

template <class T> track<T> animated(std::vector<T> samples)
{
    track<T> t;
    t.constant = false;
    t.last = static_cast<int>(samples.size());
    t.samples = std::move(samples);
    return t;
}

// Node 0 at (1, 2, 3) holds node 1; material 0 ("lit", vertex colour from its diffuse) draws
// one triangle under node 1; material 1 is "plain".
scene twonodes()
{
    wmodel m;
    m.name = "model";
    m.objs = {{"root", 0x06, {4096, 2 * 4096, 3 * 4096}}, {"child", 0x07}};
    for (wobject& o : m.objs)
        o.dsfields = true;
    m.mats = {{"lit"}, {"plain"}};
    m.mats[0].diffamb |= 0x8000;
    m.texrefs = {{"a", 1}};
    m.palrefs = {{"pal", 1}};
    m.polys = {{"tri", packcommands({gbegin(0), gvertex(0, 0, 0), gvertex(1, 0, 0),
                                     gvertex(0, 1, 0), gend()})}};
    m.code = {0x26, 0, 0, 0, 0, 0x06, 1, 0, 0, 0x04, 0, 0x05, 0, 0x01};
    wtex0 tex;
    tex.textures = {{"a", 3, 0, 0, false, {}, {}}, {"b", 3, 0, 0, false, bytes(32, 0x11), {}}};
    tex.palettes = {{"pal", {31, 31 << 5}, -1}};
    tavrik::core::result<scene> s =
        loadscenebytes(writebmd0({writemdl0({m}), writetex0(tex)}), std::nullopt);
    EXPECT_TRUE(s) << s.error().text;
    return s ? *s : scene{};
}

nodetracks kept()
{
    return nodetracks{};
}

} // namespace

// An animation of the model's name applies whatever it names; one of another name only by fit,
// and only where fits are allowed: as many nodes as the model, or only materials it has.
TEST(matchof, bynameorbyfit)
{
    scene s = twonodes();
    const scenemodel& m = s.models.at(0);
    auto joint = [](const char* name, std::size_t nodes) {
        return jointanim{name, 0, 10, std::vector<nodetracks>(nodes, kept())};
    };
    auto vis = [](const char* name, int nodes) { return visibilityanim{name, 0, 1, nodes, {0}}; };
    auto colours = [](const char* name, std::vector<std::string> materials) {
        materialanim a{name, 0, 10, {}};
        for (const std::string& k : materials) {
            colourtracks t;
            t.material = k;
            a.materials.push_back(t);
        }
        return a;
    };
    struct matchcase {
        const char* name;
        std::function<match(bool)> of;
        match withfit, withoutfit; // with fits allowed, and in a run of several models
    };
    const matchcase cases[] = {
        {"joint of the model's name, more nodes",
         [&](bool f) { return matchof(m, joint("model", 3), f); }, match::name, match::name},
        {"joint of another name, as many nodes",
         [&](bool f) { return matchof(m, joint("other", 2), f); }, match::fit, match::none},
        {"joint of another name, fewer nodes",
         [&](bool f) { return matchof(m, joint("other", 1), f); }, match::none, match::none},
        {"joint of another name, more nodes",
         [&](bool f) { return matchof(m, joint("other", 3), f); }, match::none, match::none},
        {"visibility of another name, as many nodes",
         [&](bool f) { return matchof(m, vis("other", 2), f); }, match::fit, match::none},
        {"visibility of another name, more nodes",
         [&](bool f) { return matchof(m, vis("other", 5), f); }, match::none, match::none},
        {"visibility of the model's name, more nodes",
         [&](bool f) { return matchof(m, vis("model", 5), f); }, match::name, match::name},
        {"colours of materials it has",
         [&](bool f) { return matchof(m, colours("other", {"lit"}), f); }, match::fit, match::none},
        {"colours of a material it lacks",
         [&](bool f) {
             return matchof(m, colours("other", {"lit", "glass"}), f);
         },
         match::none, match::none},
        {"colours of no material", [&](bool f) { return matchof(m, colours("other", {}), f); },
         match::none, match::none},
        {"colours of the model's name",
         [&](bool f) { return matchof(m, colours("model", {"glass"}), f); }, match::name,
         match::name},
    };
    for (const matchcase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.of(true), c.withfit);
        EXPECT_EQ(c.of(false), c.withoutfit);
    }
}

// What an animation names that the model lacks is skipped with one warning each.
TEST(bindanims, warnsandskips)
{
    scene s = twonodes();
    animfile f;
    f.kind = animkind::material;
    colourtracks glass;
    glass.material = "glass";
    colourtracks lit;
    lit.material = "lit";
    lit.alpha = constant(7);
    f.materials = {{"model", 0, 10, {glass, lit}}};
    std::vector<std::string> warnings;
    const std::vector<animfile> files{f};
    modelanims a = bindanims(s, s.models[0], files, true, warnings);
    ASSERT_EQ(a.colours.size(), 1u);
    EXPECT_EQ(a.colours[0].material, (std::vector<int>{-1, 0}));
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "material colour animation 'model' drives material 'glass', "
                            "which model 'model' lacks: skipped"}));
    scenemodel& m = s.models[0];
    showframe(s, m, a, -1, 0, glm::mat4(1.0f));
    EXPECT_EQ(m.materials[0].alpha, 7);
    EXPECT_EQ(m.materials[1].alpha, 31);
}

// Parts from tracks replace the rest values, identity parts are zero, none or one, and parts
// left to the model keep it; nodes that the animation does not list keep all of theirs.
TEST(jointpose, parts)
{
    scene s = twonodes();
    const scenemodel& m = s.models[0];
    nodetracks root;
    root.flags = 0;
    root.transfrom = partfrom::track;
    root.trans = {animated<float>({5, 6}), constant(0.0f), constant(-1.0f)};
    root.rotfrom = partfrom::model;
    root.scalefrom = partfrom::identity;
    jointanim a{"model", 0, 2, {root}};
    std::vector<nodetransform> pose = jointpose(m, a, 1);
    ASSERT_EQ(pose.size(), 2u);
    EXPECT_EQ(pose[0].translation, glm::vec3(6, 0, -1));
    EXPECT_EQ(pose[0].rotation, m.nodes[0].rest.rotation);
    EXPECT_EQ(pose[0].scale, glm::vec3(1));
    EXPECT_EQ(pose[1], m.nodes[1].rest);
    EXPECT_EQ(jointpose(m, a, 3)[0].translation, glm::vec3(6, 0, -1)); // frames wrap at 2
}

TEST(showframe, everykind)
{
    scene s = twonodes();
    scenemodel& m = s.models[0];
    animfile joints, patterns, srts, colours;
    nodetracks root;
    root.flags = 0;
    root.transfrom = partfrom::track;
    root.trans = {constant(1.0f), animated<float>({2, 4}), constant(3.0f)};
    joints.joints = {{"model", 0, 2, {root}}};
    patterntracks plain;
    plain.material = "plain";
    plain.keys = {{0, 0, 0}, {1, 1, 0}};
    patterns.kind = animkind::pattern;
    patterns.patterns = {{"model", 0, 2, {"a", "b"}, {"pal"}, {plain}}};
    srttracks scroll;
    scroll.material = "plain";
    scroll.scales = constant(1.0f);
    scroll.scalet = constant(2.0f);
    scroll.rotation = constant(texrotation{});
    scroll.transs = animated<float>({0, 0.5f});
    scroll.transt = constant(0.0f);
    srts.kind = animkind::srt;
    srts.srts = {{"model", 0, 2, 0, 0, {scroll}}};
    colourtracks lit;
    lit.material = "lit";
    lit.diffuse = animated<glm::vec3>({{1, 1, 1}, {0, 0, 1}});
    lit.ambient = lit.specular = lit.emission = constant(glm::vec3(0));
    lit.alpha = constant(31);
    colours.kind = animkind::material;
    colours.materials = {{"model", 0, 2, {lit}}};
    std::vector<std::string> warnings;
    const std::vector<animfile> files{joints, patterns, srts, colours};
    modelanims a = bindanims(s, m, files, true, warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(s.textures.size(), 2u); // texture b, which only the pattern shows, decoded too

    showframe(s, m, a, 0, 0, glm::mat4(1.0f));
    EXPECT_EQ(m.polygons.at(0).vertices.at(1).position, glm::vec3(2, 2, 3));
    EXPECT_EQ(m.materials[1].texture, 0);
    EXPECT_EQ(m.materials[1].textranslation, glm::vec2(0, 0));
    EXPECT_EQ(m.polygons[0].vertices[0].colour, glm::vec3(1, 1, 1));

    showframe(s, m, a, 0, 1, glm::mat4(1.0f));
    EXPECT_EQ(m.polygons[0].vertices[1].position, glm::vec3(2, 4, 3));
    EXPECT_EQ(s.textures[static_cast<std::size_t>(m.materials[1].texture)].texname, "b");
    EXPECT_TRUE(m.materials[1].texmatrix);
    EXPECT_EQ(m.materials[1].texscale, glm::vec2(1, 2));
    EXPECT_EQ(m.materials[1].textranslation, glm::vec2(0.5f, 0));
    EXPECT_EQ(m.polygons[0].vertices[0].colour, glm::vec3(0, 0, 1)); // the diffuse colour

    showframe(s, m, a, -1, 1, glm::mat4(1.0f)); // no joint animation: the rest pose
    EXPECT_EQ(m.polygons[0].vertices[1].position, glm::vec3(2, 2, 3));
}

// On the dragon, frame 0 of its joint animation is its rest pose, to within what the rounding
// of the rotation records (1/4096 steps) moves a vertex at its distance from the origin.
TEST(showframe, dragonframezeroistherestpose)
{
    TAVRIK_NEED_SAMPLES();
    tavrik::core::result<scene> s = loadscenefile(samplesdir() + "/dragon.tavrik");
    ASSERT_TRUE(s) << s.error().text;
    tavrik::core::result<std::vector<std::uint8_t>> bytes =
        readfile(samplesdir() + "/dragon.nsbca");
    ASSERT_TRUE(bytes);
    tavrik::core::result<animfile> f = readanimfile(*bytes);
    ASSERT_TRUE(f) << f.error().text;
    scenemodel& m = s->models.at(0);
    std::vector<std::string> warnings;
    const std::vector<animfile> files{*f};
    modelanims a = bindanims(*s, m, files, true, warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(a.joints.size(), 1u);
    const std::vector<scenepolygon> rest = m.polygons;
    showframe(*s, m, a, 0, 0, glm::mat4(1.0f));
    ASSERT_EQ(m.polygons.size(), rest.size());
    for (std::size_t p = 0; p < rest.size(); ++p)
        for (std::size_t v = 0; v < rest[p].vertices.size(); ++v)
            ASSERT_LT(
                glm::distance(m.polygons[p].vertices[v].position, rest[p].vertices[v].position),
                1e-3f + glm::length(rest[p].vertices[v].position) / 4096)
                << rest[p].name << " vertex " << v;
    showframe(*s, m, a, 0, 30, glm::mat4(1.0f));
    EXPECT_NE(m.box->max.y, rest.empty() ? 0 : s->models[0].headerbox.max.y); // it moves
}

namespace
{

// Three nodes, each drawing the triangle after its own visibility command: node 0 stored
// visible, nodes 1 and 2 stored hidden.
scene threeshown()
{
    wmodel m;
    m.name = "model";
    m.objs = {{"a", 7}, {"b", 7}, {"c", 7}};
    for (wobject& o : m.objs)
        o.dsfields = true;
    m.mats = {{"mat"}};
    m.polys = {{"tri", packcommands({gbegin(0), gvertex(0, 0, 0), gvertex(1, 0, 0),
                                     gvertex(0, 1, 0), gend()})}};
    m.code = {0x06, 0, 0, 0,    0x02, 0,    1, 0x04, 0, 0x05, 0, 0x06, 1,    0, 0,
              0x02, 1, 0, 0x05, 0,    0x06, 2, 0,    0, 0x02, 2, 0,    0x05, 0, 0x01};
    tavrik::core::result<scene> s = loadscenebytes(writebmd0({writemdl0({m})}), std::nullopt);
    EXPECT_TRUE(s) << s.error().text;
    return s ? *s : scene{};
}

std::vector<bool> hiddenof(const scenemodel& m)
{
    std::vector<bool> out;
    for (const scenepolygon& p : m.polygons)
        out.push_back(p.hidden);
    return out;
}

} // namespace

// A visibility animation turns a stored-hidden node on and a listed node off, frame by frame;
// a node it does not list keeps its stored visibility, and nodes it names past the model's are
// skipped with a warning.
TEST(showframe, visibility)
{
    scene s = threeshown();
    scenemodel& m = s.models.at(0);
    ASSERT_EQ(hiddenof(m), (std::vector<bool>{false, true, true}));
    animfile f;
    f.kind = animkind::visibility;
    // frame-major bits of 2 nodes: frame 0 hides node 0 and shows node 1, frame 1 shows both
    f.visibilities = {{"model", 0, 2, 2, {0b1110}}};
    const std::vector<animfile> files{f};
    std::vector<std::string> warnings;
    modelanims a = bindanims(s, m, files, true, warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(a.visibilities.size(), 1u);
    showframe(s, m, a, -1, 0, glm::mat4(1.0f));
    EXPECT_EQ(hiddenof(m), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(m.counted.triangles, 1);
    EXPECT_EQ(m.hidden.triangles, 2);
    showframe(s, m, a, -1, 1, glm::mat4(1.0f));
    EXPECT_EQ(hiddenof(m), (std::vector<bool>{false, false, true}));
    showframe(s, m, a, -1, 2, glm::mat4(1.0f)); // wraps to frame 0
    EXPECT_EQ(hiddenof(m), (std::vector<bool>{true, false, true}));

    // four nodes on the model's three: the fourth is skipped, the rest play
    f.visibilities = {{"model", 0, 1, 4, {0b1111}}};
    const std::vector<animfile> more{f};
    a = bindanims(s, m, more, true, warnings);
    EXPECT_EQ(warnings, (std::vector<std::string>{"visibility animation 'model' drives 1 node(s) "
                                                  "past the 3 of model 'model': skipped"}));
    showframe(s, m, a, -1, 0, glm::mat4(1.0f));
    EXPECT_EQ(hiddenof(m), (std::vector<bool>{false, false, false}));
}

// On the archive's two models with visibility animations, frame 0 shows exactly the draws that
// the model stores as visible, and some later frame shows others.
TEST(showframe, archivedvisibilityframezeroisstored)
{
    TAVRIK_NEED_SAMPLES();
    for (const auto& [model, joint, anim] : visibilitysamples) {
        SCOPED_TRACE(model);
        tavrik::core::result<scene> s = loadscenebytes(samplebytes(model), std::nullopt);
        ASSERT_TRUE(s) << s.error().text;
        tavrik::core::result<animfile> f = readanimfile(samplebytes(anim));
        ASSERT_TRUE(f) << f.error().text;
        scenemodel& m = s->models.at(0);
        const std::vector<animfile> files{*f};
        std::vector<std::string> warnings;
        modelanims a = bindanims(*s, m, files, false, warnings);
        EXPECT_TRUE(warnings.empty());
        ASSERT_EQ(a.visibilities.size(), 1u) << "it is matched by its name";
        EXPECT_EQ(static_cast<std::size_t>(a.visibilities[0]->nodecount), m.nodes.size());
        const std::vector<bool> stored = hiddenof(m);
        showframe(*s, m, a, -1, 0, glm::mat4(1.0f));
        EXPECT_EQ(hiddenof(m), stored);
        bool changes = false;
        for (int frame = 1; frame < f->visibilities[0].framecount && !changes; ++frame) {
            showframe(*s, m, a, -1, frame, glm::mat4(1.0f));
            changes = hiddenof(m) != stored;
        }
        EXPECT_TRUE(changes);
    }
}
