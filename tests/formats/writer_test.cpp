// The fixture writer against files laid out by hand, field by field at fixed offsets.
#include <gtest/gtest.h>

#include "writer.h"

namespace
{

// A zero-filled file into which the test puts each field at its offset.
struct handfile {
    bytes data;
    explicit handfile(std::size_t size) : data(size) {}
    void text(std::size_t at, const char* s)
    {
        for (std::size_t i = 0; s[i]; ++i)
            data[at + i] = static_cast<std::uint8_t>(s[i]);
    }
    void u8(std::size_t at, std::uint32_t v)
    {
        data[at] = static_cast<std::uint8_t>(v);
    }
    void u16(std::size_t at, std::uint32_t v)
    {
        u8(at, v);
        u8(at + 1, v >> 8);
    }
    void u32(std::size_t at, std::uint32_t v)
    {
        u16(at, v);
        u16(at + 2, v >> 16);
    }
};

wmodel onemodel()
{
    wmodel m;
    m.name = "m";
    m.objs = {{"o", 1, {}, 0, 0, {}}};
    m.mats = {{"mat", 3}};
    m.texrefs = {{"t", 0}};
    m.palrefs = {{"p", 0}};
    m.polys = {{"poly", {0, 0, 0, 0}}};
    m.code = {0x01};
    return m;
}

wtex0 onetexture()
{
    wtex0 tex;
    tex.textures = {{"t", 3, 0, 0, false, bytes(32, 0x21), {}}};
    tex.palettes = {{"p", {0x001F, 0x03E0, 0x7C00, 0x7FFF}, -1}};
    return tex;
}

} // namespace

TEST(writemdl0, matcheshandlayout)
{
    handfile f(372);
    f.text(0, "MDL0");
    f.u32(4, 372);
    f.u8(9, 1);    // model dictionary: one entry
    f.u32(28, 48); // the model's header, from the block start
    f.text(32, "m");
    const std::size_t M = 48;
    f.u32(M + 0, 324);  // model size
    f.u32(M + 4, 108);  // render commands
    f.u32(M + 8, 112);  // material section
    f.u32(M + 12, 264); // polygon section
    f.u8(M + 24, 1);    // materials
    f.u8(M + 25, 1);    // polygons
    f.u8(M + 65, 1);    // object dictionary at M + 64
    f.u32(M + 84, 40);  // object data from the dictionary's start
    f.text(M + 88, "o");
    f.u32(M + 104, 1);   // flags: no translation
    f.u8(M + 108, 0x01); // the render commands: end
    const std::size_t S = M + 112;
    f.u16(S + 0, 44); // texture dictionary
    f.u16(S + 2, 84); // palette dictionary
    f.u8(S + 5, 1);
    f.u32(S + 24, 128); // material data
    f.text(S + 28, "mat");
    f.u8(S + 45, 1);
    f.u32(S + 64, 124 | 1 << 16); // list of one material index at S + 124
    f.text(S + 68, "t");
    f.u8(S + 85, 1);
    f.u32(S + 104, 125 | 1 << 16);
    f.text(S + 108, "p");
    f.u8(S + 124, 0);      // texture t: material 0
    f.u8(S + 125, 0);      // palette p: material 0
    f.u8(S + 128 + 22, 3); // repeat
    const std::size_t P = M + 264;
    f.u8(P + 1, 1);
    f.u32(P + 20, 40); // polygon data from P
    f.text(P + 24, "poly");
    f.u32(P + 48, 16); // the list, from the polygon data's start
    f.u32(P + 52, 4);  // its length
    EXPECT_EQ(writemdl0({onemodel()}), f.data);
}

TEST(writetex0, matcheshandlayout)
{
    handfile f(0xB8);
    f.text(0, "TEX0");
    f.u32(0x04, 0xB8);
    f.u16(0x0C, 4);    // texel data, 8-byte units
    f.u32(0x14, 0x90); // texel data
    f.u32(0x24, 0xB0); // 4x4 texel data (none)
    f.u32(0x28, 0xB0); // 4x4 index data (none)
    f.u32(0x34, 0x68); // palette dictionary
    f.u32(0x38, 0xB0); // palette data
    f.u16(0x30, 1);
    f.u8(0x3D, 1);        // one texture
    f.u16(0x50, 0);       // texel offset
    f.u16(0x52, 3 << 10); // 8 x 8, 16 colours
    f.text(0x58, "t");
    f.u8(0x69, 1); // one palette
    f.u16(0x7C, 0);
    f.text(0x80, "p");
    for (std::size_t i = 0; i < 32; ++i)
        f.u8(0x90 + i, 0x21);
    f.u16(0xB0, 0x001F);
    f.u16(0xB2, 0x03E0);
    f.u16(0xB4, 0x7C00);
    f.u16(0xB6, 0x7FFF);
    EXPECT_EQ(writetex0(onetexture()), f.data);
}

TEST(writebmd0, matcheshandlayout)
{
    bytes mdl0 = writemdl0({onemodel()});
    bytes tex0 = writetex0(onetexture());
    handfile f(24 + mdl0.size() + tex0.size());
    f.text(0, "BMD0");
    f.u32(4, 0x0002FEFF);
    f.u32(8, static_cast<std::uint32_t>(f.data.size()));
    f.u16(12, 16);
    f.u16(14, 2);
    f.u32(16, 24);
    f.u32(20, static_cast<std::uint32_t>(24 + mdl0.size()));
    std::copy(mdl0.begin(), mdl0.end(), f.data.begin() + 24);
    std::copy(tex0.begin(), tex0.end(),
              f.data.begin() + 24 + static_cast<std::ptrdiff_t>(mdl0.size()));
    EXPECT_EQ(writebmd0({mdl0, tex0}), f.data);

    handfile g(20 + tex0.size());
    g.text(0, "BTX0");
    g.u32(4, 0x0001FEFF);
    g.u32(8, static_cast<std::uint32_t>(g.data.size()));
    g.u16(12, 16);
    g.u16(14, 1);
    g.u32(16, 20);
    std::copy(tex0.begin(), tex0.end(), g.data.begin() + 20);
    EXPECT_EQ(writebtx0(tex0), g.data);
}
