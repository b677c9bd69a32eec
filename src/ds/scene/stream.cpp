// The stream's commands on the current matrix and the 31 stack slots: node transforms,
// billboards, skin blends, the position scale, and the draws that run the display lists.
#include "ds/scene/stream.h"

#include <cmath>
#include <cstdio>

#include "core/bytestream.h"
#include "core/numbers.h"
#include "ds/scene/displaylist.h"
#include "ds/scene/texgen.h"

namespace tavrik::ds
{

using core::fits;
using core::fx32;
using core::image;
using core::slotcount;

namespace
{

constexpr std::size_t enveloperecord = 84; // 12 fx32 of the matrix, 9 of the normal matrix

struct streamrun {
    scenemodel& m;
    std::span<const nodetransform> pose;
    const glm::mat4& view;
    std::span<const scenetexture> textures;
    std::span<const visibility> vis;
    matrixstate cur{};
    matrixslots slots{};
    int material = -1;
    int visnode = -1;    // the node of the last visibility command; -1: none yet
    bool drawing = true; // what that command says of the draws that follow
    glm::vec3 colour{1.0f};
    // per source and influence, the node's matrix when the influence was made; a node that
    // the stream places again later has another world matrix by the end
    std::vector<std::vector<glm::mat4>> placedat{};
    std::size_t pos = 0; // in the stream
    std::optional<damage> stopped{};
    std::size_t room = maxvertices; // vertices the lists may still draw

    // false, and the stream stops, when the parameters do not all lie in the stream
    bool params(std::size_t n, std::uint8_t* out)
    {
        if (m.source.stream.size() - pos < n) {
            stopat(pos - 1, "parameters past the end");
            return false;
        }
        for (std::size_t i = 0; i < n; ++i)
            out[i] = m.source.stream[pos++];
        return true;
    }
    void stopat(std::size_t at, const std::string& what)
    {
        stopped = damage{m.source.streamoffset + at, "render command stream: " + what};
    }
    bool checknode(std::size_t at, int node)
    {
        if (static_cast<std::size_t>(node) < m.nodes.size()) return true;
        stopat(at, "names node " + std::to_string(node) + " of " + std::to_string(m.nodes.size()));
        return false;
    }
    bool checkmaterial(std::size_t at, int material)
    {
        if (static_cast<std::size_t>(material) < m.materials.size()) return true;
        stopat(at, "names material " + std::to_string(material) + " of " +
                       std::to_string(m.materials.size()));
        return false;
    }
    bool checkslot(std::size_t at, int slot)
    {
        if (slot < slotcount) return true;
        stopat(at, "names slot " + std::to_string(slot));
        return false;
    }
    int addsource(matrixsource src, std::vector<glm::mat4> placed)
    {
        m.sources.push_back(std::move(src));
        placedat.push_back(std::move(placed));
        return static_cast<int>(m.sources.size() - 1);
    }
    // The current matrix becomes the node's world matrix.
    void place(int node, int parent)
    {
        scenenode& n = m.nodes[static_cast<std::size_t>(node)];
        n.world = cur.m;
        n.placed = true;
        n.parent =
            parent != node && static_cast<std::size_t>(parent) < m.nodes.size() ? parent : -1;
        cur.base = addsource({{influence{node, 1.0f, glm::mat4(1.0f)}}, false}, {cur.m});
        cur.k = glm::mat4(1.0f);
    }
};

std::string hexbyte(int code)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x", code & 0xFF);
    return text;
}

// The envelope record of `node`: a 3 x 3 for row vectors and a translation, then the normals'
// 3 x 3, both turned to column form. False when the record is not in the file.
bool readenvelope(const modelsource& src, int node, glm::mat4& e, glm::mat3& n)
{
    const std::size_t at = enveloperecord * static_cast<std::size_t>(node);
    if (!fits(at, enveloperecord, src.envelopes.size())) return false;
    auto value = [&](std::size_t i) {
        const std::uint8_t* b = &src.envelopes[at + 4 * i];
        return fx32(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    };
    e = glm::mat4(1.0f);
    for (int c = 0; c < 3; ++c) {
        e[c] = glm::vec4(value(3 * c), value(3 * c + 1), value(3 * c + 2), 0);
        n[c] = glm::vec3(value(12 + 3 * c), value(13 + 3 * c), value(14 + 3 * c));
    }
    e[3] = glm::vec4(value(9), value(10), value(11), 1);
    return true;
}

// 0x09: S[dest] = sum of weight / 256 · S[slot] · E(node).
void blend(streamrun& r, std::size_t at)
{
    std::uint8_t head[2];
    if (!r.params(2, head) || !r.checkslot(at, head[0])) return;
    matrixstate out;
    out.m = glm::mat4(0.0f);
    out.n = glm::mat3(0.0f);
    matrixsource src{{}, true};
    std::vector<glm::mat4> placed;
    for (int i = 0; i < head[1]; ++i) {
        std::uint8_t term[3];
        if (!r.params(3, term) || !r.checkslot(at, term[0]) || !r.checknode(at, term[1])) return;
        glm::mat4 e;
        glm::mat3 en;
        if (!readenvelope(r.m.source, term[1], e, en)) {
            r.stopat(at, "the envelope of node " + std::to_string(term[1]) +
                             " lies past the end of the model");
            return;
        }
        const matrixstate& s = r.slots[term[0]];
        const float w = static_cast<float>(term[2]) / 256.0f;
        out.m += w * (s.m * e);
        out.n += w * (s.n * en);
        if (s.base < 0) {
            src.influences.push_back({-1, w, s.k * e});
            placed.push_back(glm::mat4(1.0f));
        } else {
            const std::size_t b = static_cast<std::size_t>(s.base);
            for (std::size_t k = 0; k < r.m.sources[b].influences.size(); ++k) {
                const influence& f = r.m.sources[b].influences[k];
                src.influences.push_back({f.node, w * f.weight, f.bind * s.k * e});
                placed.push_back(r.placedat[b][k]);
            }
        }
    }
    out.base = r.addsource(std::move(src), std::move(placed));
    r.slots[head[0]] = out;
}

// The node commands 0x06, billboards 0x07 and 0x08, with their store (0x20) and restore (0x40)
// variants. Node commands carry a parent and attributes before the slots.
void nodecommand(streamrun& r, std::size_t at, int code)
{
    const bool node = (code & 0x1F) == 0x06;
    const bool store = code & 0x20, restore = code & 0x40;
    std::uint8_t p[5];
    const std::size_t n = (node ? 3 : 1) + (store ? 1 : 0) + (restore ? 1 : 0);
    if (!r.params(n, p) || !r.checknode(at, p[0])) return;
    const int storeslot = store ? p[node ? 3 : 1] : 0;
    const int restoreslot = restore ? p[n - 1] : 0;
    if ((store && !r.checkslot(at, storeslot)) || (restore && !r.checkslot(at, restoreslot)))
        return;
    if (restore) r.cur = r.slots[static_cast<std::size_t>(restoreslot)];
    scenenode& nd = r.m.nodes[p[0]];
    if (node) {
        const int parent = p[1];
        const bool compensate = r.m.scalingrule == 1 && (p[2] & 1) && parent != p[0] &&
                                static_cast<std::size_t>(parent) < r.m.nodes.size();
        const glm::mat4 local =
            compensate ? localmatrix(r.pose[p[0]], &r.pose[static_cast<std::size_t>(parent)].scale)
                       : localmatrix(r.pose[p[0]]);
        r.cur.m = r.cur.m * local;
        r.cur.n = r.cur.n * glm::mat3(local);
        nd.compensate = compensate;
        r.place(p[0], parent);
    } else {
        nd.board = (code & 0x1F) == 0x07 ? billboard::full : billboard::yaxis;
        r.m.billboards = true;
        r.cur.m = facetheviewer(r.cur.m, r.view, nd.board == billboard::yaxis);
        r.cur.n = glm::mat3(r.cur.m);
        r.place(p[0], nd.parent);
    }
    if (store) r.slots[static_cast<std::size_t>(storeslot)] = r.cur;
}

glm::vec2 texsizeof(const streamrun& r, int material)
{
    if (material < 0) return glm::vec2(1.0f);
    return texturesize(r.m.materials[static_cast<std::size_t>(material)], r.textures);
}

// 0x05: the polygon's display list under the current matrix and material.
void draw(streamrun& r, std::size_t at, int index)
{
    if (static_cast<std::size_t>(index) >= r.m.source.polygons.size()) {
        r.stopat(at, "draws polygon " + std::to_string(index) + " of " +
                         std::to_string(r.m.source.polygons.size()));
        return;
    }
    const polygonsource& src = r.m.source.polygons[static_cast<std::size_t>(index)];
    scenepolygon p;
    p.name = src.name;
    p.polygon = index;
    p.material = r.material;
    p.visnode = r.visnode;
    p.hidden = !r.drawing;
    listcontext c{r.cur, &r.slots, r.colour, texsizeof(r, r.material), r.room};
    std::optional<damage> d = runlist(src, c, p);
    r.colour = c.colour;
    r.room = c.room;
    if (d && !r.m.damaged) r.m.damaged = d;
    if (d && r.room == 0) r.stopped = d; // the vertex bound ends the stream too
    int source = p.vertices.empty() ? -1 : p.vertices[0].source;
    for (const scenevertex& v : p.vertices) {
        if (v.source != source) source = -2;
        if (v.source >= 0 && r.m.sources[static_cast<std::size_t>(v.source)].blend)
            p.skinned = true;
    }
    if (source >= 0 && !r.m.sources[static_cast<std::size_t>(source)].blend)
        p.node = r.m.sources[static_cast<std::size_t>(source)].influences[0].node;
    r.m.polygons.push_back(std::move(p));
}

// 0x02: the draws that follow, up to the next 0x02, are made only while the node is visible.
void showing(streamrun& r, int node, bool stored)
{
    const std::size_t n = static_cast<std::size_t>(node);
    const visibility v = n < r.vis.size() ? r.vis[n] : visibility::stored;
    r.drawing = v == visibility::stored ? stored : v == visibility::shown;
    r.visnode = node;
    r.m.nodes[n].visible = r.drawing;
}

void run(streamrun& r)
{
    const std::vector<std::uint8_t>& b = r.m.source.stream;
    while (!r.stopped && r.pos < b.size()) {
        const std::size_t at = r.pos;
        const int code = b[r.pos++];
        std::uint8_t p[8];
        switch (code) {
        case 0x00:
            break;
        case 0x01:
            return;
        case 0x02:
            if (r.params(2, p) && r.checknode(at, p[0])) showing(r, p[0], p[1] == 1);
            break;
        case 0x03:
            if (r.params(1, p) && r.checkslot(at, p[0])) r.cur = r.slots[p[0]];
            break;
        case 0x04:
        case 0x24:
        case 0x44:
        case 0x64:
            if (!r.params(1, p) || !r.checkmaterial(at, p[0])) break;
            r.material = p[0];
            if (r.m.materials[p[0]].vertexdiffuse) r.colour = r.m.materials[p[0]].diffuse;
            break;
        case 0x05:
            if (r.params(1, p)) draw(r, at, p[0]);
            break;
        case 0x06:
        case 0x26:
        case 0x46:
        case 0x66:
        case 0x07:
        case 0x27:
        case 0x47:
        case 0x67:
        case 0x08:
        case 0x28:
        case 0x48:
        case 0x68:
            nodecommand(r, at, code);
            break;
        case 0x09:
            blend(r, at);
            break;
        case 0x0A: // a direct display-list call: never in a model file seen
            r.params(8, p);
            break;
        case 0x0B:
            scaleby(r.cur, glm::vec3(r.m.posscale));
            break;
        case 0x2B:
            scaleby(r.cur, glm::vec3(r.m.invposscale));
            break;
        case 0x0C: // the texture matrix for coordinates from normals (0x0C) or positions, which
        case 0x0D: // the game sets: the material's mode says which its draws make
            if (r.params(2, p)) r.checkmaterial(at, p[0]);
            break;
        default:
            r.stopat(at, "unknown code " + hexbyte(code));
        }
    }
}

// Where the stream placed a node again after an influence was made on it, the influence's bind
// takes the difference, so that a vertex is still the sum of weight · world · bind · local.
void rebind(streamrun& r)
{
    for (std::size_t s = 0; s < r.m.sources.size(); ++s)
        for (std::size_t k = 0; k < r.m.sources[s].influences.size(); ++k) {
            influence& f = r.m.sources[s].influences[k];
            if (f.node < 0) continue;
            const glm::mat4& world = r.m.nodes[static_cast<std::size_t>(f.node)].world;
            const glm::mat4& then = r.placedat[s][k];
            if (then == world || glm::determinant(world) == 0) continue;
            f.bind = glm::inverse(world) * then * f.bind;
        }
}

// An infinity or NaN anywhere makes the sum one too.
bool finite(const scenevertex& v)
{
    const glm::vec3 sum = v.position + v.normal + v.local + v.localnormal;
    return std::isfinite(sum.x + sum.y + sum.z);
}

// Counts over the drawn and the hidden draws, and the box over every drawn vertex. A vertex
// that the matrices took beyond float range is put at the origin, so that nothing infinite
// reaches a drawing or a file.
void measure(scenemodel& m)
{
    m.counted = counts{};
    m.hidden = counts{};
    m.box.reset();
    for (scenepolygon& p : m.polygons) {
        counts& c = p.hidden ? m.hidden : m.counted;
        c.vertices += static_cast<int>(p.vertices.size());
        c.triangles += p.triangles;
        c.quads += p.quads;
        for (scenevertex& v : p.vertices) {
            if (!finite(v)) {
                v = scenevertex{};
                if (!m.damaged)
                    m.damaged = damage{m.source.streamoffset, "a vertex beyond float range"};
            }
            if (p.hidden) continue;
            if (!m.box) m.box = extents{v.position, v.position};
            m.box->min = glm::min(m.box->min, v.position);
            m.box->max = glm::max(m.box->max, v.position);
        }
    }
    m.counted.polygons = m.counted.triangles + m.counted.quads;
    m.hidden.polygons = m.hidden.triangles + m.hidden.quads;
}

} // namespace

glm::mat4 facetheviewer(const glm::mat4& c, const glm::mat4& view, bool yonly)
{
    const glm::mat4 v = view * c;
    const glm::vec3 s(glm::length(glm::vec3(v[0])), glm::length(glm::vec3(v[1])),
                      glm::length(glm::vec3(v[2])));
    glm::mat4 out(1.0f);
    out[0] = glm::vec4(s.x, 0, 0, 0);
    out[1] = glm::vec4(0, s.y, 0, 0);
    out[2] = glm::vec4(0, 0, s.z, 0);
    out[3] = v[3];
    const glm::vec3 y(v[1]);
    if (yonly && s.y > 0) {
        const glm::vec3 yh = y / s.y;
        const glm::vec3 z = glm::vec3(0, 0, 1) - yh * yh.z;
        if (glm::length(z) > 1e-6f) {
            const glm::vec3 zh = glm::normalize(z);
            out[0] = glm::vec4(glm::cross(yh, zh) * s.x, 0);
            out[1] = glm::vec4(y, 0);
            out[2] = glm::vec4(zh * s.z, 0);
        }
    }
    return glm::inverse(view) * out;
}

glm::mat4 localmatrix(const nodetransform& t, const glm::vec3* parentscale)
{
    glm::mat4 l(t.rotation);
    for (int c = 0; c < 3; ++c)
        l[c] *= t.scale[c];
    if (parentscale)
        for (int r = 0; r < 3; ++r) {
            const float s = (*parentscale)[r];
            const float inv = s != 0 ? 1.0f / s : 1.0f;
            for (int c = 0; c < 3; ++c)
                l[c][r] *= inv;
        }
    l[3] = glm::vec4(t.translation, 1.0f);
    return l;
}

glm::vec2 texturesize(const scenematerial& mat, std::span<const scenetexture> textures)
{
    if (mat.texture >= 0) {
        const image& img = textures[static_cast<std::size_t>(mat.texture)].img;
        return glm::vec2(img.width, img.height);
    }
    return glm::vec2(std::max(mat.texwidth, 1), std::max(mat.texheight, 1));
}

std::vector<nodetransform> restpose(const scenemodel& m)
{
    std::vector<nodetransform> pose;
    for (const scenenode& n : m.nodes)
        pose.push_back(n.rest);
    return pose;
}

void runstream(scenemodel& m, std::span<const nodetransform> pose, const glm::mat4& view,
               std::span<const scenetexture> textures, std::span<const visibility> vis)
{
    m.polygons.clear();
    m.sources.clear();
    m.billboards = false;
    m.damaged = m.source.readdamage;
    // the pose is checked before its first use: one of another length gives the rest pose
    const std::vector<nodetransform> rest =
        pose.size() == m.nodes.size() ? std::vector<nodetransform>{} : restpose(m);
    const std::span<const nodetransform> used = rest.empty() ? pose : rest;
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        scenenode& n = m.nodes[i];
        n.placed = false;
        n.parent = -1;
        n.board = billboard::none;
        n.compensate = false;
        n.visible = true;
        n.world = localmatrix(used[i]);
    }
    streamrun r{m, used, view, textures, vis};
    run(r);
    rebind(r);
    if (r.stopped && !m.damaged) m.damaged = r.stopped;
    measure(m);
    generateuvs(m, glm::mat3(view));
}

} // namespace tavrik::ds
