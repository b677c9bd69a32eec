// The example model: a house (walls, door, roof, gables) on a mirrored lawn, written as a
// converter writes it, with the model header's own record of its geometry.
#include "example.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "displaylist.h"

namespace
{

using commands = std::vector<gcommand>;
using vertex12 = std::array<std::int32_t, 3>; // a vertex as the list holds it, 12 fraction bits

std::int32_t fixed12(double v)
{
    return static_cast<std::int32_t>(std::lround(v * 4096));
}

// A display list as the example's converter writes it, with the counts the model header
// records of it.
struct shape {
    commands list;
    std::vector<vertex12> vertices; // every vertex, in list order
    int triangles = 0, quads = 0;
    std::uint32_t primitive = 0;
    std::size_t groupstart = 0; // the open group's first vertex

    void begin(std::uint32_t p)
    {
        list.push_back(gbegin(p));
        primitive = p;
        groupstart = vertices.size();
    }

    void end()
    {
        int n = static_cast<int>(vertices.size() - groupstart);
        if (primitive == 0) triangles += n / 3;
        if (primitive == 1) quads += n / 4;
        if (primitive == 2 && n >= 3) triangles += n - 2;
        if (primitive == 3 && n >= 4) quads += n / 2 - 1;
        list.push_back(gend());
    }

    // A vertex that keeps one coordinate of the one before it takes the shorter
    // two-coordinate form.
    void vertex(float x, float y, float z)
    {
        vertex12 v{fixed12(x), fixed12(y), fixed12(z)};
        bool first = vertices.size() == 0;
        if (!first && v[2] == vertices.back()[2])
            list.push_back(gvertexxy(x, y));
        else if (!first && v[1] == vertices.back()[1])
            list.push_back(gvertexxz(x, z));
        else if (!first && v[0] == vertices.back()[0])
            list.push_back(gvertexyz(y, z));
        else
            list.push_back(gvertex(x, y, z));
        vertices.push_back(v);
    }

    void corner(float s, float t, float x, float y, float z)
    {
        list.push_back(gtexcoord(s, t));
        vertex(x, y, z);
    }

    // Every list ends with a colour word after its last End, so the End is never the last
    // command of the list.
    bytes finish() const
    {
        commands whole = list;
        whole.push_back(gcolour(31, 31, 31));
        return packcommands(whole);
    }
};

// Four walls of 1 x 0.625 around the origin, 32 x 20 texels each, shaded per face, with a
// normal per face for the lit wall material.
shape walls()
{
    shape w;
    w.begin(1);
    struct face {
        float x0, z0, x1, z1;
        int shade;
    };
    const face faces[] = {{-0.5f, 0.5f, 0.5f, 0.5f, 31},
                          {0.5f, 0.5f, 0.5f, -0.5f, 24},
                          {0.5f, -0.5f, -0.5f, -0.5f, 18},
                          {-0.5f, -0.5f, -0.5f, 0.5f, 24}};
    for (const face& f : faces) {
        w.list.push_back(gcolour(f.shade, f.shade, f.shade));
        // outwards, square to the face's bottom edge (of length 1)
        w.list.push_back(gnormal(f.z0 - f.z1, 0, f.x1 - f.x0));
        w.corner(0, 20, f.x0, 0, f.z0);
        w.corner(32, 20, f.x1, 0, f.z1);
        w.corner(32, 0, f.x1, 0.625f, f.z1);
        w.corner(0, 0, f.x0, 0.625f, f.z0);
    }
    w.end();
    return w;
}

// The lawn: a quad strip of two quads, lighter towards the front.
shape lawn()
{
    shape l;
    l.begin(3);
    for (int i = 0; i < 3; ++i) {
        float z = -0.8f + 0.8f * static_cast<float>(i);
        int g = 16 + 7 * i;
        l.list.push_back(gcolour(g, 31, g));
        // right before left, so that the quads face up
        l.corner(64, 24.0f * static_cast<float>(i), 0.8f, 0, z);
        l.corner(0, 24.0f * static_cast<float>(i), -0.8f, 0, z);
    }
    l.end();
    return l;
}

// The roof: one triangle strip over both slopes, ridge along x.
shape roof()
{
    shape r;
    r.begin(2);
    const float ends[2] = {-0.6f, 0.6f};
    r.list.push_back(gcolour(31, 28, 28));
    for (float x : ends)
        r.corner(x < 0 ? 0 : 40, 0, x, -0.02f, 0.62f);
    r.list.push_back(gcolour(31, 31, 31));
    for (float x : ends)
        r.corner(x < 0 ? 0 : 40, 20, x, 0.38f, 0);
    r.list.push_back(gcolour(20, 18, 18));
    for (float x : ends)
        r.corner(x < 0 ? 0 : 40, 40, x, -0.02f, -0.62f);
    r.end();
    return r;
}

// The two gables under the roof, as plain triangles.
shape gables()
{
    shape g;
    g.begin(0);
    for (float x : {0.5f, -0.5f}) {
        g.list.push_back(gcolour(28, 28, 28));
        g.corner(0, 12, x, 0, x > 0 ? 0.5f : -0.5f);
        g.corner(16, 12, x, 0, x > 0 ? -0.5f : 0.5f);
        g.corner(8, 0, x, 0.36f, 0);
    }
    g.end();
    return g;
}

shape door()
{
    shape d;
    d.begin(1);
    d.list.push_back(gcolour(31, 31, 31));
    d.corner(0, 16, -0.1f, 0, 0.005f);
    d.corner(8, 16, 0.1f, 0, 0.005f);
    d.corner(8, 0, 0.1f, 0.38f, 0.005f);
    d.corner(0, 0, -0.1f, 0.38f, 0.005f);
    d.end();
    return d;
}

// An affine matrix for column vectors: three rows of the 3 x 3 and the translation.
using affine = std::array<std::array<double, 4>, 3>;

affine multiply(const affine& a, const affine& b)
{
    affine m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 3; ++k)
                m[r][c] += a[r][k] * b[k][c];
        m[r][3] += a[r][3];
    }
    return m;
}

// A node's rest-pose matrix T * R * S from its fields as the DS reads them. The stored 3 x 3 is
// laid out for row vectors, so R is its transpose.
affine localmatrix(const wobject& o)
{
    double stored[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (!(o.flags & 2) && (o.flags & 8)) {
        // the pivot entry, its row and column zero, the other four A, B, +-B, +-A row by row
        int p = (o.flags >> 4) & 15;
        double a = o.pa / 4096.0, b = o.pb / 4096.0;
        const double rest[4] = {a, b, (o.flags & 0x200) ? -b : b, (o.flags & 0x400) ? -a : a};
        int next = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (r == p / 3 && c == p % 3)
                    stored[r][c] = (o.flags & 0x100) ? -1 : 1;
                else
                    stored[r][c] = (r == p / 3 || c == p % 3) ? 0 : rest[next++];
    } else if (!(o.flags & 2)) {
        for (int i = 0; i < 9; ++i)
            stored[i / 3][i % 3] = o.rot[i] / 4096.0;
    }
    std::array<double, 3> scale = {1, 1, 1};
    if (!(o.flags & 4))
        for (int i = 0; i < 3; ++i)
            scale[i] = o.scale[i] / 4096.0;
    affine m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m[r][c] = stored[c][r] * scale[c];
        m[r][3] = (o.flags & 1) ? 0 : o.trans[r] / 4096.0;
    }
    return m;
}

std::uint16_t rgb15(int r, int g, int b)
{
    return static_cast<std::uint16_t>(r | g << 5 | b << 10);
}

// 16-colour bricks: mortar rows every fourth texel row, joints shifted on alternate rows.
wtexture bricks()
{
    wtexture tex{"brick", 3, 1, 1, false, {}, {}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; x += 2) {
            auto texel = [&](int px) {
                bool joint = y % 4 == 3 || (px + (y / 4 % 2) * 4) % 8 == 0;
                return joint ? 0 : 1 + (px * 7 + y * 3) % 5;
            };
            tex.texels.push_back(static_cast<std::uint8_t>(texel(x) | texel(x + 1) << 4));
        }
    return tex;
}

// 4x4-compressed tiles: blocks alternate between four palette colours and a two-colour blend.
wtexture tiles()
{
    wtexture tex{"tiles", 5, 1, 1, false, {}, {}};
    for (int block = 0; block < 16; ++block) {
        const std::uint8_t rows[4] = {0xFF, 0x54, 0x95, 0xA6}; // an edge row, then shading
        tex.texels.insert(tex.texels.end(), rows, rows + 4);
        bool blend = (block + block / 4) % 2 == 1;
        std::uint16_t index = blend ? (3u << 14 | 2u) : 2u << 14; // mode 3 at colour 4, or mode 2 at 0
        tex.index.push_back(static_cast<std::uint8_t>(index));
        tex.index.push_back(static_cast<std::uint8_t>(index >> 8));
    }
    return tex;
}

// A direct-colour door: planks, a frame, and a brass knob.
wtexture doorplanks()
{
    wtexture tex{"door", 7, 0, 1, false, {}, {}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            bool frame = x == 0 || x == 7 || y == 0;
            bool knob = x == 5 && y == 9;
            int shade = 12 + (x % 3) * 2;
            std::uint16_t c = knob    ? rgb15(30, 26, 6)
                              : frame ? rgb15(8, 4, 2)
                                      : rgb15(shade, shade / 2, 4);
            c |= 0x8000; // opaque
            tex.texels.push_back(static_cast<std::uint8_t>(c));
            tex.texels.push_back(static_cast<std::uint8_t>(c >> 8));
        }
    return tex;
}

// A3I5 planks for the gables, fully opaque.
wtexture gableplanks()
{
    wtexture tex{"plank", 1, 0, 0, false, {}, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tex.texels.push_back(
                static_cast<std::uint8_t>(7 << 5 | (y % 4 == 0 ? 0 : (x + y) % 4 + 1)));
    return tex;
}

// 4-colour grass, a fixed pseudo-random pattern.
wtexture grass()
{
    wtexture tex{"grass", 2, 1, 1, false, {}, {}};
    std::uint32_t seed = 12345;
    for (int i = 0; i < 64; ++i) {
        std::uint8_t b = 0;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245 + 12345;
            b |= static_cast<std::uint8_t>((seed >> 16) % 4 << (2 * k));
        }
        tex.texels.push_back(b);
    }
    return tex;
}

// A material of the example: lights off, front faces drawn, opaque, with its texture's size.
wmaterial material(const char* name, std::uint8_t repeat, const wtexture& tex)
{
    wmaterial mat{name, repeat};
    mat.width = static_cast<std::uint16_t>(8 << tex.wcode);
    mat.height = static_cast<std::uint16_t>(8 << tex.hcode);
    return mat;
}

// The node data as the DS reads it too: flag bit 2, no scale; bit 1 where there is no rotation.
wobject node(const char* name, std::uint32_t flags, std::array<std::int32_t, 3> trans)
{
    wobject o{name, flags | 4, trans};
    o.dsfields = true;
    return o;
}

} // namespace

bytes makeexample()
{
    wtex0 tex;
    tex.textures = {bricks(), tiles(), doorplanks(), grass(), gableplanks()};
    tex.palettes = {
        {"brick_pl",
         {rgb15(24, 23, 20), rgb15(22, 8, 5), rgb15(25, 10, 6), rgb15(19, 7, 5), rgb15(27, 12, 8),
          rgb15(21, 9, 7), 0, 0},
         -1},
        {"tiles_pl",
         {rgb15(12, 4, 3), rgb15(20, 6, 4), rgb15(26, 9, 5), rgb15(8, 3, 2), rgb15(24, 8, 4),
          rgb15(14, 5, 3), 0, 0},
         -1},
        {"grass_pl", {rgb15(6, 18, 4), rgb15(8, 22, 5), rgb15(5, 15, 3), rgb15(10, 25, 8)}, -1},
        {"plank_pl",
         {rgb15(10, 6, 3), rgb15(20, 14, 8), rgb15(22, 15, 9), rgb15(18, 12, 7), rgb15(24, 17, 10),
          0, 0, 0},
         -1},
    };

    const double angle = 30 * 3.14159265358979 / 180;
    wmodel m;
    m.name = "house";
    // the house turns 30 degrees about y (pivot 4, C = -B); the roof and the door hang on it
    wobject house = node("house", 0x248, {0, fixed12(-0.375), 0});
    house.pa = static_cast<std::int16_t>(fixed12(std::cos(angle)));
    house.pb = static_cast<std::int16_t>(fixed12(std::sin(angle)));
    house.rot[0] = house.pa; // m00 of the whole rotation
    m.objs = {house, node("roof", 2, {0, fixed12(0.625), 0}),
              node("door", 2, {fixed12(0.25), 0, fixed12(0.5)})};
    const std::vector<wtexture>& t = tex.textures;
    m.mats = {material("wall", 3, t[0]), material("roof", 3, t[1]), material("door", 3, t[2]),
              material("lawn", 7, t[3]), material("gable", 3, t[4])};
    m.mats[0].polyattr |= 1;    // the walls are lit: their list gives normals
    m.mats[3].polyattr |= 0x40; // the lawn shows from below too
    m.texrefs = {{"brick", 0}, {"tiles", 1}, {"door", 2}, {"grass", 3}, {"plank", 4}};
    m.palrefs = {{"brick_pl", 0}, {"tiles_pl", 1}, {"grass_pl", 3}, {"plank_pl", 4}};
    const shape shapes[] = {walls(), roof(), door(), lawn(), gables()};
    m.polys = {{"walls", shapes[0].finish()},
               {"roof", shapes[1].finish()},
               {"door", shapes[2].finish()},
               {"lawn", shapes[3].finish()},
               {"gables", shapes[4].finish()}};
    // clang-format off
    m.code = {0x26, 0, 0, 0, 0,       // house: store slot 0
              0x04, 0, 0x05, 0,       // walls: material, then draw
              0x04, 3, 0x05, 3,       // lawn
              0x66, 1, 0, 0, 1, 0,    // roof: from slot 0, store slot 1
              0x04, 1, 0x05, 1,       // roof
              0x04, 4, 0x05, 4,       // gables
              0x66, 2, 0, 0, 2, 0,    // door: from slot 0, store slot 2
              0x04, 2, 0x05, 2,       // door
              0x01};
    // clang-format on

    // The header's record of what the commands draw: each polygon once, with the world matrix
    // of the node current then.
    const affine house0 = localmatrix(m.objs[0]);
    const affine world[] = {house0, multiply(house0, localmatrix(m.objs[1])),
                            multiply(house0, localmatrix(m.objs[2]))};
    struct drawn {
        int poly, node;
    };
    const drawn draws[] = {{0, 0}, {3, 0}, {1, 1}, {4, 1}, {2, 2}};
    const double inf = std::numeric_limits<double>::infinity();
    std::array<double, 3> low = {inf, inf, inf}, high = {-inf, -inf, -inf};
    for (const drawn& d : draws) {
        const shape& s = shapes[d.poly];
        m.stats.vertices = static_cast<std::uint16_t>(m.stats.vertices + s.vertices.size());
        m.stats.triangles = static_cast<std::uint16_t>(m.stats.triangles + s.triangles);
        m.stats.quads = static_cast<std::uint16_t>(m.stats.quads + s.quads);
        const affine& w = world[d.node];
        for (const vertex12& v : s.vertices)
            for (int r = 0; r < 3; ++r) {
                double p = w[r][3];
                for (int c = 0; c < 3; ++c)
                    p += w[r][c] * v[c] / 4096.0;
                low[r] = std::min(low[r], p);
                high[r] = std::max(high[r], p);
            }
    }
    m.stats.polygons = static_cast<std::uint16_t>(m.stats.triangles + m.stats.quads);
    // box scale 1.0: the house fits the fx16 range with room to spare
    for (int r = 0; r < 3; ++r) {
        m.box[r] = static_cast<std::int16_t>(fixed12(low[r]));
        m.box[3 + r] = static_cast<std::int16_t>(fixed12(high[r]) - fixed12(low[r]));
    }
    return writebmd0({writemdl0({m}), writetex0(tex)});
}
