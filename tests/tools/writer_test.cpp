// The fixture writer against files laid out by hand, field by field at fixed offsets.
#include <gtest/gtest.h>

#include "support/capture.h"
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

// Signed values of 2 or 4 bytes each, low byte first.
bytes le16(std::initializer_list<std::int32_t> values)
{
    bytes out;
    for (std::int32_t v : values)
        out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    return out;
}
bytes le32(std::initializer_list<std::int32_t> values)
{
    bytes out;
    for (std::int32_t v : values)
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                    static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
    return out;
}
bytes cat(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::uint32_t u32at(const bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

bytes slice(const bytes& b, std::size_t from, std::size_t to)
{
    return bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                 b.begin() + static_cast<std::ptrdiff_t>(to));
}

// In the block of onemodel() and its variants: where the model and its first node start.
constexpr std::size_t M = 48;
constexpr std::size_t nodedata = M + 104;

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
    handfile f(392);
    f.text(0, "MDL0");
    f.u32(4, 392);
    f.u8(9, 1);    // model dictionary: one entry
    f.u32(28, 48); // the model's header, from the block start
    f.text(32, "m");
    f.u32(M + 0, 344);     // model size
    f.u32(M + 4, 108);     // render commands
    f.u32(M + 8, 112);     // material section
    f.u32(M + 12, 284);    // polygon section
    f.u32(M + 16, 344);    // no envelopes: the model's end
    f.u8(M + 0x17, 1);     // nodes
    f.u8(M + 0x18, 1);     // materials
    f.u8(M + 0x19, 1);     // polygons
    f.u32(M + 0x1C, 4096); // position scale 1.0
    f.u32(M + 0x20, 4096); // and its inverse
    f.u32(M + 0x38, 4096); // box scale 1.0
    f.u32(M + 0x3C, 4096); // and its inverse
    f.u8(M + 65, 1);       // object dictionary at M + 64
    f.u32(M + 84, 40);     // object data from the dictionary's start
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
    f.u8(S + 124, 0); // texture t: material 0
    f.u8(S + 125, 0); // palette p: material 0
    const std::size_t D = S + 128;
    f.u32(D + 0x04, 0x42107FFF); // diffuse white, ambient grey
    f.u32(D + 0x0C, 0x001F0080); // front faces, alpha 31
    f.u8(D + 22, 3);             // repeat, bits 16-23 of the texture parameters
    f.u32(D + 0x24, 4096);       // magnifications 1.0
    f.u32(D + 0x28, 4096);
    const std::size_t P = M + 284;
    f.u8(P + 1, 1);
    f.u32(P + 20, 40); // polygon data from P
    f.text(P + 24, "poly");
    f.u32(P + 48, 16); // the list, from the polygon data's start
    f.u32(P + 52, 4);  // its length
    EXPECT_EQ(writemdl0({onemodel()}), f.data);
}

TEST(writemdl0, headerfields)
{
    struct headercase {
        const char* name;
        std::uint8_t scalerule;
        std::int32_t posscale, posinverse, boxscale, boxinverse;
        wstats stats;
        std::array<std::int16_t, 6> box;
    };
    const headercase cases[] = {
        {"defaults", 0, 4096, 4096, 4096, 4096, {}, {}},
        {"scales and counts",
         1,
         8192,
         2048,
         40960,
         410,
         {38, 13, 6, 7},
         {-3000, 0, -2, 6000, 2560, 4}},
        {"inverses round to nearest", 0, 6, 2796203, -3, -5592405, {}, {}},
        {"zero scale, zero inverse", 0, 0, 0, 4096, 4096, {}, {}},
    };
    for (const headercase& c : cases) {
        SCOPED_TRACE(c.name);
        wmodel m = onemodel();
        m.scalerule = c.scalerule;
        m.posscale = c.posscale;
        m.boxscale = c.boxscale;
        m.stats = c.stats;
        m.box = c.box;
        handfile f(0x40);
        f.u8(0x15, c.scalerule);
        f.u8(0x17, 1); // nodes
        f.u8(0x18, 1); // materials
        f.u8(0x19, 1); // polygons
        f.u32(0x1C, static_cast<std::uint32_t>(c.posscale));
        f.u32(0x20, static_cast<std::uint32_t>(c.posinverse));
        f.u16(0x24, c.stats.vertices);
        f.u16(0x26, c.stats.polygons);
        f.u16(0x28, c.stats.triangles);
        f.u16(0x2A, c.stats.quads);
        for (std::size_t i = 0; i < 6; ++i)
            f.u16(0x2C + 2 * i, static_cast<std::uint16_t>(c.box[i]));
        f.u32(0x38, static_cast<std::uint32_t>(c.boxscale));
        f.u32(0x3C, static_cast<std::uint32_t>(c.boxinverse));
        EXPECT_EQ(slice(writemdl0({m}), M + 0x14, M + 0x40), slice(f.data, 0x14, 0x40));
    }
}

TEST(writemdl0, nodefields)
{
    struct nodecase {
        const char* name;
        wobject obj;
        bytes expected; // from the flag word to the render commands
    };
    auto ds = [](std::uint32_t flags) {
        wobject o{"o", flags, {4096, -8192, 12}, 0x0800, -0x1000};
        o.dsfields = true;
        o.rot = {-4096, 1, 2, 3, 4, 5, 6, 7, 8};
        o.scale = {8192, 2048, -4096};
        return o;
    };
    const bytes trans = le32({4096, -8192, 12});
    const bytes rot = le16({1, 2, 3, 4, 5, 6, 7, 8});
    const bytes scale = le32({8192, 2048, -4096, 2048, 8192, -4096}); // then the inverses
    const nodecase cases[] = {
        {"tavrik only: no DS fields whatever the flags",
         {"o", 0, {4096, -8192, 12}},
         cat({le32({0}), trans})},
        {"no translation, rotation or scale: m00 in the high half", ds(0x7), le16({7, -4096})},
        {"everything", ds(0x0), cat({le16({0, -4096}), trans, rot, scale})},
        {"pivot, then scale", ds(0x159), cat({le16({0x159, -4096, 0x0800, -0x1000}), scale})},
        {"bit 1 drops the pivot too", ds(0xE), cat({le16({0xE, -4096}), trans})},
    };
    for (const nodecase& c : cases) {
        SCOPED_TRACE(c.name);
        wmodel m = onemodel();
        m.objs = {c.obj};
        bytes out = writemdl0({m});
        std::size_t code = M + u32at(out, M + 4);
        EXPECT_EQ(slice(out, nodedata, code), c.expected);
    }
}

TEST(writemdl0, envelopesafterpolygons)
{
    wmodel m = onemodel();
    m.objs.push_back({"p", 7});
    std::uint32_t end = u32at(writemdl0({m}), M); // the model's size without envelopes
    wenvelope moved;
    moved.pos[9] = 4096;
    moved.pos[11] = -2048;
    moved.normal[4] = -4096;
    m.envelopes = {wenvelope{}, moved};
    bytes out = writemdl0({m});
    std::uint32_t at = u32at(out, M + 16);
    EXPECT_EQ(at, end);
    EXPECT_EQ(u32at(out, M), at + 2 * 84);
    EXPECT_EQ(u32at(out, 4), out.size());
    EXPECT_EQ(out.size(), M + at + 2 * 84);
    const bytes identity = le32({4096, 0, 0, 0, 4096, 0, 0, 0, 4096});
    EXPECT_EQ(slice(out, M + at, M + at + 2 * 84),
              cat({identity, le32({0, 0, 0}), identity, identity, le32({4096, 0, -2048}),
                   le32({4096, 0, 0, 0, -4096, 0, 0, 0, 4096})}));
}

TEST(writemdl0, materialfields)
{
    wmaterial lit{"lit", 0x0D};
    lit.diffamb = 0x5678B234;  // diffuse 0x3234 and vertex colour, ambient 0x5678
    lit.specemi = 0x0421FFFF;  // specular white, shininess table, emission 0x0421
    lit.polyattr = 0x050C00CF; // lights 0-3, both faces, alpha 12, polygon id 5
    lit.texparam = 0x40FF1234; // bits 16-23 give way to the repeat byte
    lit.palbase = 0x0102;
    lit.width = 32;
    lit.height = 16;
    lit.mag = {8192, 2048};
    lit.texscale = {8192, -4096};
    lit.texrot = {2048, 3547};
    lit.textrans = {100, -200};
    for (std::size_t i = 0; i < 16; ++i)
        lit.effect[i] = static_cast<std::int32_t>(i) - 8;

    auto record = [&](std::uint16_t flags) {
        return cat({le32({0, 0x5678B234, 0x0421FFFF, 0x050C00CF, 0, 0x400D1234, 0}),
                    le16({0x0102, flags, 32, 16}), le32({8192, 2048})});
    };
    const bytes scale = le32({8192, -4096}), rot = le16({2048, 3547}), trans = le32({100, -200});
    const bytes effect = le32({-8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7});
    struct materialcase {
        const char* name;
        std::uint16_t flags;
        bytes expected;
    };
    const materialcase cases[] = {
        {"no texture matrix whatever bits 1-3 say", 0x0, record(0x0)},
        {"the whole texture matrix", 0x1, cat({record(0x1), scale, rot, trans})},
        {"translation only", 0x7, cat({record(0x7), trans})},
        {"rotation only", 0xB, cat({record(0xB), rot})},
        {"scale and rotation, then the effect matrix", 0x2009,
         cat({record(0x2009), scale, rot, effect})},
        {"effect matrix alone", 0x2000, cat({record(0x2000), effect})},
    };
    for (const materialcase& c : cases) {
        SCOPED_TRACE(c.name);
        wmodel m = onemodel();
        m.mats = {lit};
        m.mats[0].flags = c.flags;
        bytes out = writemdl0({m});
        const std::size_t S = M + u32at(out, M + 8);
        const std::size_t data = S + u32at(out, S + 24);
        EXPECT_EQ(slice(out, data, M + u32at(out, M + 12)), c.expected);
        EXPECT_EQ(out[data + 22], 0x0D); // where tavrik reads the repeat byte
    }
}

TEST(writemdl0, namelistsofseveralmaterials)
{
    wmodel m = onemodel();
    m.mats = {{"m0"}, {"m1"}, {"m2"}};
    m.texrefs = {{"a", 2, {0, 1}}, {"b", 1}};
    m.palrefs = {{"p", 0, {2}}};
    bytes out = writemdl0({m});
    const std::size_t S = M + u32at(out, M + 8);
    // material dictionary at S + 4 (88 bytes), texture dictionary at S + 92 (64), palette
    // dictionary at S + 156 (40), then the lists: offset, count, a zero flag byte
    EXPECT_EQ(slice(out, S, S + 4), le16({92, 156}));
    EXPECT_EQ(slice(out, S + 92 + 24, S + 92 + 32), le16({196, 3, 199, 1}));
    EXPECT_EQ(slice(out, S + 156 + 20, S + 156 + 24), le16({200, 2}));
    EXPECT_EQ(slice(out, S + 196, S + 202), (bytes{2, 0, 1, 1, 0, 2}));

    // tavrik gives each name to the list's first material
    walkrun run = walkbmd0(writebmd0({out}));
    EXPECT_NE(run.out.find("tex (matid=2): 'a'\ntex (matid=1): 'b'\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("pal (matid=0): 'p'\n"), std::string::npos) << run.out;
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
