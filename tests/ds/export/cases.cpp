// Fixture scenes built from stream and display-list bytes, and joint and visibility animations
// for them.
#include "cases.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "fixture.h"

using namespace tavrik::core;
using namespace tavrik::ds;

namespace
{

// The corners are linearly independent vectors, so a wrong rotation or scale in a node's matrix
// moves at least one of them.
const std::vector<glm::vec3> triangle = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// A rotation as the file holds it: every entry rounded to 1/4096.
glm::mat3 stored(glm::mat3 r)
{
    // With 0.3 as the entry: 0.3 * 4096 = 1228.8 rounds to 1229, and 1229 / 4096 is 0.30005. The
    // columns are then no longer exactly of length 1 or at right angles, which is what an exporter
    // meets in a stored rotation.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            r[c][k] = std::round(r[c][k] * 4096) / 4096;
    return r;
}

// An envelope is the inverse of a node's rest matrix, so `world` must be invertible and must agree
// with the rest pose given to that node. A node at (3, 0, 0) without a turn gives the 3 x 3
// identity followed by -3, 0, 0.
std::array<float, 12> envelopeof(const glm::mat4& world)
{
    const glm::mat4 e = glm::inverse(world);
    std::array<float, 12> out; // row-vector layout: the transpose of the 3 x 3, then t
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out[static_cast<std::size_t>(3 * c + r)] = e[c][r];
    for (int r = 0; r < 3; ++r)
        out[static_cast<std::size_t>(9 + r)] = e[3][r];
    return out;
}

// Scaling the columns of the rotation applies the scale to a point first, then the turn, then the
// translation.
glm::mat4 trsof(glm::vec3 t, glm::mat3 r = glm::mat3(1.0f), glm::vec3 s = glm::vec3(1.0f))
{
    glm::mat4 m(r);
    for (int c = 0; c < 3; ++c)
        m[c] *= s[c];
    m[3] = glm::vec4(t, 1);
    return m;
}

// One sample serves for all frames; the other fields keep their defaults, unlike in samples(),
// which has to clear `constant`.
template <class T> track<T> constant(T v)
{
    track<T> t;
    t.samples = {v};
    return t;
}

template <class T> track<T> samples(std::vector<T> v)
{
    track<T> t;
    t.constant = false;
    // `last` is the number of samples, not the index of the final one: four values give 4. It is
    // taken before the move below, which may leave `v` empty.
    t.last = static_cast<int>(v.size());
    t.samples = std::move(v);
    return t;
}

// Needs exactly four alphas, one per texel of the 2 x 2 image. The colour is the same throughout,
// so only alpha tells the textures apart.
image imagewith(std::vector<std::uint8_t> alphas)
{
    image img{2, 2, {}};
    for (std::uint8_t a : alphas)
        img.texels.push_back(rgba{200, 100, 50, a});
    return img;
}

} // namespace

// Which faces are drawn is left at the defaults of scenematerial; the face cases in
// materialcases() change it afterwards.
scenematerial material(int texture, unsigned lights, int alpha)
{
    scenematerial m;
    m.texture = texture;
    m.lights = lights;
    m.alpha = alpha;
    m.diffuse = glm::vec3(0.5f, 0.25f, 1.0f);
    m.repeats = m.repeatt = true;
    return m;
}

std::vector<materialcase> materialcases()
{
    // The braced entries fill materialcase by position, so a field added in the middle of that
    // struct shifts their expectations. Cases that alter the material or the sampler set their
    // fields by name instead.
    std::vector<materialcase> cases;
    auto add = [&](materialcase c) { cases.push_back(c); };
    const glm::vec3 diffuse(0.5f, 0.25f, 1.0f);
    add({"opaque", material(0), true, false, "OPAQUE", false, false, false, false, diffuse});
    add({"cutout", material(1), true, false, "MASK", false, false, false, false, diffuse});
    add({"translucent texels", material(2), true, false, "BLEND", false, false, false, false,
         diffuse});
    // Texture 0 is opaque, so here the blending can only come from the material's own alpha of 15.
    add({"translucent", material(0, 1, 15), true, false, "BLEND", false, false, false, false,
         diffuse});
    add({"alpha 0 blended, at alpha 0", material(0, 1, 0), true, false, "BLEND", false, false,
         false, false, diffuse});
    // Fields not listed keep their defaults, and `base` defaults to white; the material's diffuse
    // has to be filled in below because this case is lit.
    materialcase both{"both faces", material(0), true};
    both.mat.back = true;
    both.doublesided = true;
    both.base = diffuse;
    add(both);
    materialcase back{"back faces", material(0), true};
    back.mat.front = false;
    back.mat.back = true;
    back.flipped = true;
    back.base = diffuse;
    add(back);
    // unlit: the vertex colour is the colour; without colour commands it is white here
    add({"unlit", material(0, 0), false, false, "OPAQUE", false, true});
    // The material has a light but the list gives no normals, so the expected result is unlit and
    // white, as if it had no light.
    add({"lit without normals", material(0, 1), false, false, "OPAQUE", false, true});
    add({"vertex colours", material(0, 0), false, true, "OPAQUE", false, true, false, true});
    // material() has already set both repeats, so s repeats and flips, while t loses its repeat
    // and keeps only the flip.
    materialcase mirror{"mirrored", material(0), true};
    mirror.mat.flips = true;
    mirror.mat.repeatt = false;
    mirror.mat.flipt = true; // flipping without repeating clamps
    mirror.wraps = TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT;
    mirror.wrapt = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    mirror.base = diffuse;
    add(mirror);
    return cases;
}

// Case k gets material k, list k and a draw that joins the two, so the index of a case finds its
// material and triangle. All draws hang on the single node placed at the start of the stream.
scene materialscene(const std::vector<materialcase>& cases)
{
    modelbytes m;
    m.nodes = {restnode("n", {0, 0, 0})};
    m.stream = nodecommand(0, 0);
    // modelbytes starts out with a material of its own; left in, it would shift every material by
    // one against its case.
    m.materials.clear();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        m.materials.push_back(cases[k].mat);
        m.materials.back().name = cases[k].name;
        const bytes draw = drawcommand(int(k), int(k));
        m.stream.insert(m.stream.end(), draw.begin(), draw.end());
        std::vector<std::vector<gcommand>> before(3);
        // The commands stand ahead of each vertex. Where colours are given, the first corner gets
        // (0, 31, 0) and the other two (31, 31, 0), so an export that used a single colour for the
        // triangle would differ.
        for (std::size_t v = 0; v < 3; ++v) {
            if (cases[k].normals) before[v].push_back(gnormal({0, 0, 1}));
            if (cases[k].colours) before[v].push_back(gcolour(v ? 31 : 0, 31, 0));
            before[v].push_back(gtexcoord(float(v), 1));
        }
        m.lists.push_back(trianglelist({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, before));
    }
    // The order matches the texture numbers used in materialcases(): 0 opaque, 1 cutout with
    // alphas of 0 and 255 only, 2 translucent with one alpha of 128. The alpha kind is set by hand
    // to agree with the texels.
    std::vector<scenetexture> textures(3);
    textures[0].img = imagewith({255, 255, 255, 255});
    textures[1].img = imagewith({0, 255, 255, 0});
    textures[1].alpha = alphakind::cutout;
    textures[2].img = imagewith({255, 128, 255, 255});
    textures[2].alpha = alphakind::translucent;
    return scenewith(m, textures);
}

std::vector<namedscene> nodecases()
{
    std::vector<namedscene> out;
    {
        modelbytes m;
        m.nodes = {
            restnode("turned", {1, 2, 3}, stored(turn(30, glm::normalize(glm::vec3(1, 2, 3)))))};
        m.stream = cat({nodecommand(0, 0), drawcommand(0, 0)});
        m.lists = {trianglelist(triangle)};
        out.push_back({"stored rotation", scenewith(m)});
    }
    {
        modelbytes m;
        // The uneven parent scale and the child's 45 degree turn belong together: undoing a (2, 1,
        // 1) scale ahead of such a turn is not something one translation, rotation and scale can
        // express.
        m.scalingrule = 1;
        m.nodes = {restnode("parent", {0, 1, 0}, glm::mat3(1.0f), {2, 1, 1}),
                   restnode("child", {1, 0, 0}, turn(45, {0, 0, 1}), {1, 3, 1})};
        m.stream = cat({nodecommand(0, 0), nodecommand(1, 0, 1), drawcommand(0, 0)});
        m.lists = {trianglelist(triangle)};
        out.push_back({"compensation", scenewith(m)});
    }
    {
        modelbytes m;
        // Stretching x by 3 after a 30 degree turn gives columns of about (2.6, 0.5) and (-1.5,
        // 0.87). They are not at right angles, so no single rotation and scale can hold the
        // matrix.
        m.nodes = {restnode("stretched", {0, 0, 0}, glm::mat3(1.0f), {3, 1, 1}),
                   restnode("sheared", {0, 1, 0}, turn(30, {0, 0, 1}))};
        // the second node is drawn on the first one's matrix without naming it as its parent
        m.stream = cat({nodecommand(0, 0), nodecommand(1, 1), drawcommand(0, 0)});
        m.lists = {trianglelist(triangle)};
        out.push_back({"shear", scenewith(m)});
    }
    {
        modelbytes m;
        // Each node names the other as its parent, so a walk up the parents would not end. The
        // stream still has an order, with a placed before b.
        m.nodes = {restnode("a", {1, 0, 0}), restnode("b", {0, 1, 0}, turn(90, {1, 0, 0}))};
        m.stream = cat({nodecommand(0, 1), nodecommand(1, 0), drawcommand(0, 0)});
        m.lists = {trianglelist(triangle)};
        out.push_back({"ring", scenewith(m)});
    }
    {
        modelbytes m;
        // A scale of 0 on x makes this matrix singular, so the local transform of the node under
        // it cannot be found by inverting the parent's world.
        m.nodes = {restnode("flat", {0, 0, 0}, glm::mat3(1.0f), {0, 1, 1}),
                   restnode("under", {1, 2, 3}, turn(20, {0, 1, 0}))};
        m.stream = cat({nodecommand(0, 0), nodecommand(1, 0), drawcommand(0, 0)});
        m.lists = {trianglelist(triangle)};
        out.push_back({"flattened", scenewith(m)});
    }
    {
        modelbytes m;
        m.nodes = {restnode("root", {0, 0, 0}), restnode("board", {0, 5, 0}, turn(40, {0, 1, 0}))};
        m.stream = cat({nodecommand(0, 0, 0, 0), {0x47, 1, 0}, drawcommand(0, 0)});
        m.lists = {trianglelist(triangle)};
        out.push_back({"billboard", scenewith(m)});
    }
    return out;
}

std::vector<namedscene> skincases()
{
    std::vector<namedscene> out;
    // These worlds must repeat the rest poses in `two` below. Node a is the identity, so b's world
    // equals its local transform.
    const glm::mat4 wa = trsof({0, 0, 0}), wb = trsof({0, 4, 0}, turn(90, {0, 0, 1}));
    const std::vector<scenenode> two = {restnode("a", {0, 0, 0}),
                                        restnode("b", {0, 4, 0}, turn(90, {0, 0, 1}))};
    // The last argument is the matrix slot that keeps the result: a's matrix goes to slot 0 and
    // b's to slot 1, where the blends and grestore calls below look for them.
    const bytes placetwo = cat({nodecommand(0, 0, 0, 0), nodecommand(1, 0, 0, 1)});
    {
        modelbytes m;
        m.nodes = two;
        m.envelopes = {envelopeof(wa), envelopeof(wb)};
        // Each term is slot, envelope, weight, with weights out of 256, so a and b count half each
        // and the result goes to slot 2. The middle corner restores slot 0 instead, which mixes a
        // vertex of one node into the blended polygon.
        m.stream = cat({placetwo, blendcommand(2, {{0, 0, 128}, {1, 1, 128}}), drawcommand(0, 0)});
        m.lists = {trianglelist({{0, 1, 0}, {1, 3, 0}, {0, 2, 1}},
                                {{grestore(2)}, {grestore(0)}, {grestore(2)}})};
        out.push_back({"two nodes", scenewith(m)});
    }
    {
        modelbytes m;
        m.nodes = two;
        m.envelopes = {envelopeof(wa), envelopeof(wb)};
        // both terms move by node a's matrix, through two envelopes
        m.stream = cat({placetwo, blendcommand(2, {{0, 0, 64}, {0, 1, 192}}), drawcommand(0, 0)});
        // The single restore stands before the first vertex and holds for the other two. The
        // weights 64 and 192 are a quarter and three quarters.
        m.lists = {trianglelist({{0, 1, 0}, {1, 3, 0}, {0, 2, 1}}, {{grestore(2)}})};
        out.push_back({"two binds", scenewith(m)});
    }
    {
        modelbytes m;
        // Five influences are one more than a single JOINTS_0 and WEIGHTS_0 pair of glTF can
        // carry. The weights below, 100 + 60 + 40 + 30 + 26, add up to 256.
        for (int i = 0; i < 5; ++i)
            m.nodes.push_back(restnode("n" + std::to_string(i), {float(i), 0, 0}));
        bytes stream;
        for (int i = 0; i < 5; ++i) {
            const bytes c = nodecommand(i, 0, 0, i);
            stream.insert(stream.end(), c.begin(), c.end());
            m.envelopes.push_back(envelopeof(trsof({float(i), 0, 0})));
        }
        m.stream = cat(
            {stream, blendcommand(6, {{0, 0, 100}, {1, 1, 60}, {2, 2, 40}, {3, 3, 30}, {4, 4, 26}}),
             drawcommand(0, 0)});
        m.lists = {trianglelist(triangle, {{grestore(6)}})};
        out.push_back({"five influences", scenewith(m)});
    }
    {
        modelbytes m;
        m.nodes = two;
        m.stream = cat({placetwo, drawcommand(0, 0)});
        // There are no envelopes here, so each corner is given in the space of the node whose slot
        // it restores. The middle one, (1, 3, 0) in b, is turned to (-3, 1, 0) and raised by 4 to
        // (-3, 5, 0).
        m.lists = {trianglelist({{0, 1, 0}, {1, 3, 0}, {0, 2, 1}},
                                {{grestore(0)}, {grestore(1)}, {grestore(0)}})};
        out.push_back({"several nodes", scenewith(m)});
    }
    {
        modelbytes m;
        m.nodes = two;
        m.stream = cat({placetwo, drawcommand(0, 0)});
        // No command in this stream stores anything in slot 9, so the middle corner belongs to
        // neither node.
        m.lists = {trianglelist({{0, 1, 0}, {1, 3, 0}, {0, 2, 1}},
                                {{grestore(1)}, {grestore(9)}, {grestore(1)}})};
        out.push_back({"model space", scenewith(m)});
    }
    {
        // node a is placed again after the draw, on a scaled matrix: its world is the second
        modelbytes m;
        m.nodes = two;
        m.posscale = 2;
        // The second placement names no slot, so slot 0 keeps the matrix that the draw used while
        // node a ends up with another world.
        m.stream = cat({placetwo, drawcommand(0, 0), {0x0B}, nodecommand(0, 0)});
        m.lists = {trianglelist({{0, 1, 0}, {1, 3, 0}, {0, 2, 1}},
                                {{grestore(0)}, {grestore(1)}, {grestore(0)}})};
        out.push_back({"placed twice", scenewith(m)});
    }
    return out;
}

nodetracks still()
{
    return nodetracks{};
}

// Clearing the flags marks the node as listed; the builders below start from this and switch a
// single part over to its track.
nodetracks moving()
{
    nodetracks n;
    n.flags = 0;
    return n;
}

nodetracks translating(const std::vector<float>& x)
{
    nodetracks n = moving();
    n.transfrom = partfrom::track;
    // Switching the source to the track hands over all three axes, so y and z need tracks too,
    // here constantly 0.
    n.trans = {samples(x), constant(0.0f), constant(0.0f)};
    return n;
}

// Frame f is turned by f * step, so frame 0 is the identity whatever the node's rest rotation is.
nodetracks turning(int frames, float step, glm::vec3 axis)
{
    std::vector<glm::mat3> r;
    for (int f = 0; f < frames; ++f)
        r.push_back(turn(step * float(f), axis));
    nodetracks n = moving();
    n.rotfrom = partfrom::track;
    n.rot = samples(r);
    return n;
}

nodetracks scalingx(const std::vector<float>& x)
{
    // Each sample holds the scale and its reciprocal, as 2 with 0.5, so no value in `x` may be 0.
    std::vector<scalesample> s;
    for (float v : x)
        s.push_back({v, 1 / v});
    nodetracks n = moving();
    n.scalefrom = partfrom::track;
    n.scale = {samples(s), constant(scalesample{}), constant(scalesample{})};
    return n;
}

nodetracks holding(const glm::mat3& rotation)
{
    nodetracks n = moving();
    n.rotfrom = partfrom::track;
    n.rot = constant(rotation);
    return n;
}

std::vector<animcase> animcases()
{
    std::vector<animcase> out;
    {
        // a full turn, from a rest pose that is not frame 0
        modelbytes m;
        // The 13 frames of 30 degrees run from 0 to 360, so the first and last poses are equal and
        // keys at the ends alone would show no motion. The rest turn is about x, so an export that
        // started from it instead of frame 0 would be seen.
        m.nodes = {restnode("turning", {1, 0, 0}, turn(90, {1, 0, 0})),
                   restnode("child", {0, 2, 0})};
        m.stream = cat({nodecommand(0, 0), nodecommand(1, 0), drawcommand(0, 0)});
        m.lists = {trianglelist(triangle)};
        out.push_back({"full turn",
                       scenewith(m),
                       {"model", 0, 13, {turning(13, 30, {0, 0, 1}), still()}},
                       {"turning rotation"},
                       ""});
    }
    {
        // the parent scaled unevenly only in the frames: the child's compensation needs its
        // extra node there
        modelbytes m;
        // At rest the parent is unscaled and the compensation does nothing. From frame 1 on it has
        // to undo 1.5, 2 and then 3, so looking at the rest pose alone would miss the extra node.
        m.scalingrule = 1;
        m.nodes = {restnode("parent", {0, 1, 0}),
                   restnode("child", {1, 0, 0}, turn(45, {0, 0, 1}), {1, 3, 1})};
        m.stream = cat({nodecommand(0, 0), nodecommand(1, 0, 1), drawcommand(0, 0)});
        m.lists = {trianglelist(triangle)};
        out.push_back({"compensation in the frames",
                       scenewith(m),
                       {"model", 0, 4, {scalingx({1, 1.5f, 2, 3}), still()}},
                       {"parent scale", "child (parent scale) scale"},
                       "child (parent scale)"});
    }
    {
        // drawn on a matrix that only the frames stretch unevenly
        modelbytes m;
        // Frame 0 has a scale of 1 and no shear; frames 1 and 2 stretch x by 2 and 3. A sheared
        // matrix splits into a rotation, a scale and another rotation, which takes two nodes and
        // explains the channels expected on both.
        m.nodes = {restnode("stretched", {0, 0, 0}),
                   restnode("sheared", {0, 1, 0}, turn(30, {0, 0, 1}))};
        m.stream = cat({nodecommand(0, 0), nodecommand(1, 1), drawcommand(0, 0)});
        m.lists = {trianglelist(triangle)};
        out.push_back({"shear in the frames",
                       scenewith(m),
                       {"model", 0, 3, {scalingx({1, 2, 3}), still()}},
                       {"stretched scale", "sheared rotation", "sheared (shear) rotation",
                        "sheared (shear) scale"},
                       "sheared (shear)"});
    }
    {
        // a skin blend of two nodes, the second one turning
        animcase c{"skin",
                   skincases()[0].s,
                   {"model", 0, 5, {still(), turning(5, 40, {1, 0, 0})}},
                   {"b rotation"},
                   ""};
        // The case relies on "two nodes" staying first in skincases(). Node a is not listed in the
        // animation, so only b is expected to have a channel.
        out.push_back(std::move(c));
    }
    return out;
}

scene visibilityscene()
{
    modelbytes m;
    m.nodes = {restnode("a", {0, 0, 0}), restnode("b", {0, 4, 0}, turn(90, {0, 0, 1})),
               restnode("c", {5, 0, 0})};
    // These are identity envelopes, so the blend takes its vertices as they are through half of
    // a's and half of b's matrix, with no rest pose undone.
    const std::array<float, 12> none = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    m.envelopes = {none, none, none};
    const bytes show0 = {0x02, 0, 1}, hide1 = {0x02, 1, 0}, show2 = {0x02, 2, 1};
    // A visibility command governs the draws after it up to the next one, so hide1 covers both
    // lists 1 and 2. When frame 1 of blinking() hides a and shows b, the first draw goes, those
    // two appear and the last stays.
    m.stream = cat({nodecommand(0, 0, 0, 0), nodecommand(1, 0, 0, 1), nodecommand(2, 0, 0, 2),
                    blendcommand(3, {{0, 0, 128}, {1, 1, 128}}), show0, drawcommand(0, 0), hide1,
                    drawcommand(0, 1), drawcommand(0, 2), show2, drawcommand(0, 0)});
    m.lists = {trianglelist({{0, 1, 0}, {1, 1, 0}, {0, 2, 0}}),
               trianglelist({{0, 1, 0}, {1, 3, 0}, {0, 2, 1}},
                            {{grestore(0)}, {grestore(1)}, {grestore(2)}}),
               trianglelist({{2, 1, 0}, {3, 3, 0}, {2, 2, 1}}, {{grestore(3)}})};
    return scenewith(m);
}

// `nodes` may be at most 3, the width of the table. Even then the 4 frames take 12 bits, which fit
// the single word in `bits`.
visibilityanim blinking(const std::string& name, int nodes)
{
    const bool shown[4][3] = {
        {true, false, true}, {false, true, true}, {true, true, true}, {false, false, true}};
    visibilityanim v{name, 0, 4, nodes, {0}};
    for (int f = 0; f < 4; ++f)
        for (int n = 0; n < nodes; ++n)
            if (shown[f][n]) v.bits[0] |= 1u << (f * nodes + n);
    return v;
}
