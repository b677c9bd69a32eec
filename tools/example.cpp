// The example model: a house (walls, door, roof, gables) on a mirrored lawn.
#include "example.h"

#include <cmath>

#include "displaylist.h"

namespace
{

using commands = std::vector<gcommand>;

std::int32_t fixed12(double v)
{
    return static_cast<std::int32_t>(std::lround(v * 4096));
}

// Every list ends with a colour word after its last End, so the End is never the last
// command of the list.
bytes finish(commands list)
{
    list.push_back(gcolour(31, 31, 31));
    return packcommands(list);
}

void corner(commands& list, float s, float t, float x, float y, float z)
{
    list.push_back(gtexcoord(s, t));
    list.push_back(gvertex(x, y, z));
}

// Four walls of 1 x 0.625 around the origin, 32 x 20 texels each, shaded per face.
bytes walls()
{
    commands list{gbegin(1)};
    struct face {
        float x0, z0, x1, z1;
        int shade;
    };
    const face faces[] = {{-0.5f, 0.5f, 0.5f, 0.5f, 31},
                          {0.5f, 0.5f, 0.5f, -0.5f, 24},
                          {0.5f, -0.5f, -0.5f, -0.5f, 18},
                          {-0.5f, -0.5f, -0.5f, 0.5f, 24}};
    for (const face& f : faces) {
        list.push_back(gcolour(f.shade, f.shade, f.shade));
        corner(list, 0, 20, f.x0, 0, f.z0);
        corner(list, 32, 20, f.x1, 0, f.z1);
        corner(list, 32, 0, f.x1, 0.625f, f.z1);
        corner(list, 0, 0, f.x0, 0.625f, f.z0);
    }
    list.push_back(gend());
    return finish(list);
}

// The lawn: a quad strip of two quads, lighter towards the front.
bytes lawn()
{
    commands list{gbegin(3)};
    for (int i = 0; i < 3; ++i) {
        float z = -0.8f + 0.8f * static_cast<float>(i);
        int g = 16 + 7 * i;
        list.push_back(gcolour(g, 31, g));
        // right before left, so that the quads face up
        corner(list, 64, 24.0f * static_cast<float>(i), 0.8f, 0, z);
        corner(list, 0, 24.0f * static_cast<float>(i), -0.8f, 0, z);
    }
    list.push_back(gend());
    return finish(list);
}

// The roof: one triangle strip over both slopes, ridge along x.
bytes roof()
{
    commands list{gbegin(2)};
    const float ends[2] = {-0.6f, 0.6f};
    list.push_back(gcolour(31, 28, 28));
    for (float x : ends)
        corner(list, x < 0 ? 0 : 40, 0, x, -0.02f, 0.62f);
    list.push_back(gcolour(31, 31, 31));
    for (float x : ends)
        corner(list, x < 0 ? 0 : 40, 20, x, 0.38f, 0);
    list.push_back(gcolour(20, 18, 18));
    for (float x : ends)
        corner(list, x < 0 ? 0 : 40, 40, x, -0.02f, -0.62f);
    list.push_back(gend());
    return finish(list);
}

// The two gables under the roof, as plain triangles.
bytes gables()
{
    commands list{gbegin(0)};
    for (float x : {0.5f, -0.5f}) {
        list.push_back(gcolour(28, 28, 28));
        corner(list, 0, 12, x, 0, x > 0 ? 0.5f : -0.5f);
        corner(list, 16, 12, x, 0, x > 0 ? -0.5f : 0.5f);
        corner(list, 8, 0, x, 0.36f, 0);
    }
    list.push_back(gend());
    return finish(list);
}

bytes door()
{
    commands list{gbegin(1), gcolour(31, 31, 31)};
    corner(list, 0, 16, -0.1f, 0, 0.005f);
    corner(list, 8, 16, 0.1f, 0, 0.005f);
    corner(list, 8, 0, 0.1f, 0.38f, 0.005f);
    corner(list, 0, 0, -0.1f, 0.38f, 0.005f);
    list.push_back(gend());
    return finish(list);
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
        std::uint16_t index = blend ? (3u << 14 | 2u) : 0; // mode 3 at colour 4, or mode 2 at 0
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

} // namespace

bytes makeexample()
{
    const double angle = 30 * 3.14159265358979 / 180;
    wmodel m;
    m.name = "house";
    // the house turns 30 degrees about y (pivot 4, B negated); the roof and the door hang on it
    m.objs = {{"house",
               0x248,
               {0, fixed12(-0.375), 0},
               static_cast<std::int16_t>(fixed12(std::cos(angle))),
               static_cast<std::int16_t>(fixed12(std::sin(angle))),
               {}},
              {"roof", 0, {0, fixed12(0.625), 0}, 0, 0, {}},
              {"door", 0, {fixed12(0.25), 0, fixed12(0.5)}, 0, 0, {}}};
    m.mats = {{"wall", 3}, {"roof", 3}, {"door", 3}, {"lawn", 7}, {"gable", 3}};
    m.texrefs = {{"brick", 0}, {"tiles", 1}, {"door", 2}, {"grass", 3}, {"plank", 4}};
    m.palrefs = {{"brick_pl", 0}, {"tiles_pl", 1}, {"grass_pl", 3}, {"plank_pl", 4}};
    m.polys = {{"walls", walls()},
               {"roof", roof()},
               {"door", door()},
               {"lawn", lawn()},
               {"gables", gables()}};
    m.code = {0x26, 0, 0, 0, 0,    // house: store slot 0
              0x04, 0, 0, 0,       // walls
              0x04, 3, 0, 3,       // lawn
              0x66, 1, 0, 0, 1, 0, // roof: from slot 0, store slot 1
              0x04, 1, 0, 1,       // roof
              0x04, 4, 0, 4,       // gables
              0x66, 2, 0, 0, 2, 0, // door: from slot 0, store slot 2
              0x04, 2, 0, 2,       // door
              0x01};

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
    return writebmd0({writemdl0({m}), writetex0(tex)});
}
