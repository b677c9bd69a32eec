// The DS view's test files, written with the fixture writer; material records are found
// through the file's own dictionaries and set in place.
#include "support/dsfixture.h"

#include <algorithm>
#include <stdexcept>

#include "animwriter.h"
#include "core/dictionary.h"
#include "displaylist.h"

using namespace tavrik::core;

namespace
{

// Builds whole model and animation files in memory for the view's tests. Quads are packed into
// display lists, the lists go into models with a render command stream, and the writer lays
// everything out as bytes. Material words are patched only in the finished file, by following its
// own offsets from the header down to the record. The animation builders fill the writer's joint
// and colour records directly and need no patching. No state is kept between calls.
std::uint32_t wordat(const bytes& f, std::size_t at)
{
    if (at + 4 > f.size()) throw std::out_of_range("fixture word past the end");
    // Little-endian; the top byte is widened to unsigned first, because 0x80 or more shifted by 24
    // would not fit in an int.
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<std::uint32_t>(f[at + 3]) << 24;
}

// The record offset of each material of model `model`.
std::vector<std::size_t> materialsof(const bytes& file, int model)
{
    const std::size_t block = wordat(file, 16); // the model block comes first
    auto models = readdictionary(file, block + 8, 4);
    if (!models) throw std::runtime_error("fixture: no model dictionary");
    // Each offset has its own base: the dictionary's counts from the block, the word at start + 8
    // from the model, and each material's from the section.
    const std::size_t start = block + wordat(file, (*models).at(model).data);
    const std::size_t section = start + wordat(file, start + 8);
    auto mats = readdictionary(file, section + 4, 4);
    if (!mats) throw std::runtime_error("fixture: no material dictionary");
    std::vector<std::size_t> out;
    for (const dictentry& e : *mats)
        out.push_back(section + wordat(file, e.data));
    return out;
}

// List i adds the four bytes 04 i 05 i, so two lists give 06 00 00 00, 04 00 05 00, 04 01 05 01,
// then 01 to end. The billboard code comes after the node and before the first draw. An index is
// one byte, so 256 lists is the limit.
bytes defaultstream(const fixturemodel& m)
{
    bytes code = {0x06, 0, 0, 0}; // node 0, its own parent, no attributes
    if (m.billboard) code.insert(code.end(), {0x07, 0});
    for (std::size_t i = 0; i < m.lists.size(); ++i)
        code.insert(code.end(),
                    {0x04, static_cast<std::uint8_t>(i), 0x05, static_cast<std::uint8_t>(i)});
    code.push_back(0x01);
    return code;
}

} // namespace

bytes quadlist(const quad& q)
{
    std::vector<gcommand> list{gcolour(q.r, q.g, q.b)};
    // The normal's z is a signed 10-bit field with 9 fraction bits: 511 is 511/512, the nearest to
    // 1 it can hold, as 512 would read as -1. It is sent once and holds for all four vertices.
    if (q.normal) list.push_back({0x21, {511u << 20}});
    list.push_back(gbegin(1));
    struct corner {
        float x, y, s, t;
    };
    // Counterclockwise from the lower left; t is t1 at y0 and 0 at y1, which puts the first texel
    // row at the top.
    std::vector<corner> corners = {
        {q.x0, q.y0, 0, q.t1}, {q.x1, q.y0, q.s1, q.t1}, {q.x1, q.y1, q.s1, 0}, {q.x0, q.y1, 0, 0}};
    // Swapping the second and fourth corners reverses the winding, while each corner keeps its own
    // texture coordinates.
    if (q.clockwise) corners = {corners[0], corners[3], corners[2], corners[1]};
    for (const corner& c : corners) {
        // A vertex takes the texture coordinates current when it is sent, so they go first.
        list.push_back(gtexcoord(c.s, c.t));
        list.push_back(gvertex(c.x, c.y, q.z));
    }
    list.push_back(gend());
    return packcommands(list);
}

// The model block must stay first in the file, since materialsof looks for it at the first block
// offset. With no texels there is no texture block at all, and `unused` is then ignored.
bytes fixturefile(const std::vector<fixturemodel>& models, const std::vector<std::uint16_t>& texels,
                  const std::vector<std::vector<std::uint16_t>>& unused)
{
    std::vector<wmodel> written;
    for (const fixturemodel& f : models) {
        wmodel m;
        m.name = f.name;
        // no translation, rotation or scale: the identity
        m.objs.push_back({"node", 0, {}, 0, 0, wordbytes({0x10000007})});
        for (int k = 1; k < f.nodes; ++k)
            m.objs.push_back({"node" + std::to_string(k), 0, {}, 0, 0, wordbytes({0x10000007})});
        for (std::size_t i = 0; i < f.lists.size(); ++i) {
            m.mats.push_back({"mat" + std::to_string(i), 0});
            m.polys.push_back({"poly" + std::to_string(i), f.lists[i]});
            if (!texels.empty()) m.texrefs.push_back({"t", static_cast<std::uint8_t>(i)});
        }
        // A given stream replaces the default one whole, so `billboard` has no effect beside it.
        m.code = f.stream.empty() ? defaultstream(f) : f.stream;
        written.push_back(m);
    }
    std::vector<bytes> blocks{writemdl0(written)};
    if (!texels.empty()) {
        wtex0 tex;
        auto add = [&](const std::string& name, const std::vector<std::uint16_t>& colours) {
            // The width code doubles the width from 8 while the height stays 8: 64 colours give
            // code 0, 128 give code 1 (16 x 8).
            int wcode = 0;
            while (colours.size() > (64u << wcode))
                ++wcode;
            wtexture t{name, 7, wcode, 0, false, {}, {}};
            for (std::uint16_t c : colours) {
                t.texels.push_back(static_cast<std::uint8_t>(c));
                t.texels.push_back(static_cast<std::uint8_t>(c >> 8));
            }
            tex.textures.push_back(t);
        };
        add("t", texels);
        for (std::size_t i = 0; i < unused.size(); ++i)
            add("t" + std::to_string(i + 1), unused[i]);
        blocks.push_back(writetex0(tex));
    }
    // The material words can be set only now, when the writer has fixed where each record lies.
    bytes file = writebmd0(blocks);
    for (std::size_t k = 0; k < models.size(); ++k)
        for (std::size_t i = 0; i < models[k].lists.size(); ++i) {
            setmaterialword(file, static_cast<int>(k), static_cast<int>(i), 0x04, 0x7FFF);
            setmaterialword(file, static_cast<int>(k), static_cast<int>(i), 0x0C, frontopaque);
        }
    return file;
}

// Finds the record afresh on each call and changes one word in place, so the file's offsets stay
// valid. A `mat` out of range throws from at().
void setmaterialword(bytes& file, int model, int mat, std::size_t offset, std::uint32_t value)
{
    set32(file, materialsof(file, model).at(static_cast<std::size_t>(mat)) + offset, value);
}

std::vector<std::uint16_t> halves(std::uint16_t left, std::uint16_t right)
{
    std::vector<std::uint16_t> t(64);
    // Rows are 8 texels wide, so i % 8 is the column: 0 to 3 take `left`, 4 to 7 `right`.
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = i % 8 < 4 ? left : right;
    return t;
}

bytes programfixture()
{
    fixturemodel a{"a",
                   {quadlist(quad{.normal = true}),
                    quadlist(quad{.x0 = -0.5f, .y0 = 0, .x1 = 1.5f, .z = 0.3f, .r = 0, .g = 20}),
                    quadlist(quad{.y0 = -2, .y1 = -1.2f, .clockwise = true})},
                   false,
                   {}};
    fixturemodel b{"b", {quadlist(quad{.x1 = 2, .r = 10, .g = 31, .b = 10})}, false, {}};
    bytes file = fixturefile({a, b}, halves(red, blue));
    // Each colour has three 5-bit fields: 16 in all three is 0x4210, 8 in all three is 0x2108, and
    // ambient sits in the upper half of the word.
    setmaterialword(file, 0, 0, 0x04, 0x4210 | 0x2108u << 16); // diffuse 16, ambient 8
    setmaterialword(file, 0, 0, 0x0C, frontopaque | 1);        // light 0 on
    // The whole word is replaced, so the front-face bit 0x80 has to be given again beside the
    // alpha.
    setmaterialword(file, 0, 1, 0x0C, 0x80 | 16u << 16);       // alpha 16
    return file;
}

bytes damagedfixture(bool nothing)
{
    fixturemodel m;
    m.lists.push_back(quadlist(quad{}));
    // Both streams have eight bytes before 0x1F, so the unknown code is at the same place whether
    // or not something was drawn.
    m.stream = nothing ? bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F, 0x01}
                       : bytes{0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x1F, 0x01};
    return fixturefile({m});
}

bytes slidefile(const std::vector<slide>& anims)
{
    std::vector<wanim> written;
    for (const slide& a : anims) {
        wjoint j;
        j.frames = static_cast<std::uint16_t>(a.frames);
        wnode n;
        n.flags = 0x20 | 0x40 | 0x200; // z constant, rotation none, scale one
        const std::uint32_t info = static_cast<std::uint32_t>(a.frames) << 16;
        for (int axis = 0; axis < 2; ++axis) {
            const float step = axis == 0 ? a.dx : a.dy;
            n.trans[axis].info = info;
            // Positions are fixed point with 4096 for 1, cut towards zero: a step of 0.1 gives 409
            // at frame 0 and 4096 at frame 9.
            for (int f = 0; f < a.frames; ++f)
                n.trans[axis].values.push_back(static_cast<std::int32_t>((f + 1) * step * 4096));
        }
        n.trans[2].values = {0};
        j.nodes = {n};
        written.push_back({a.name, writejoint(j)});
    }
    return writeanimfile("BCA0", "JNT0", written);
}

bytes fadefile(const std::string& name, const std::string& material, int frames)
{
    std::vector<int> alphas;
    // Runs 31, 29, 27 and so on, reaching 1 at frame 15 and staying there. In DS polygon
    // attributes alpha 0 means wireframe, not invisible.
    for (int f = 0; f < frames; ++f)
        alphas.push_back(std::max(1, 31 - 2 * f));
    return alphafile(name, material, alphas);
}

bytes alphafile(const std::string& name, const std::string& material,
                const std::vector<int>& alphas)
{
    constexpr std::uint32_t constant = 1u << 29;
    wcolmat m;
    m.name = material;
    // Every part starts as a constant 0; part 0 then becomes white and part 4, the alpha, one
    // sample a frame.
    for (wcolpart& part : m.parts)
        part.word = constant;
    m.parts[0].word |= 0x7FFF;
    // Assigned, not or-ed, so that the constant bit is dropped; the frame count goes in the upper
    // half.
    m.parts[4].word = static_cast<std::uint32_t>(alphas.size()) << 16;
    for (int a : alphas)
        m.parts[4].samples.push_back(static_cast<std::uint16_t>(a));
    wmatanim a;
    a.frames = static_cast<std::uint16_t>(alphas.size());
    a.mats = {m};
    return writeanimfile("BMA0", "MAT0", {{name, writematanim(a)}});
}

bytes damagedslidefile()
{
    wjoint good;
    good.frames = 2;
    good.nodes.resize(1);
    good.nodes[0].flags = 0x242; // translation zero, rotation none, scale one
    wjoint bad = good;
    // Dropping the zero-translation bit 0x02 makes the x samples count, and the offset set for
    // them on the next line is far beyond so small a file. 'a' is written from the untouched copy.
    bad.nodes[0].flags = 0x30 | 0x240;
    bad.nodes[0].trans[0] = {{0}, 2u << 16, 0x7FFFFFFF};
    return writeanimfile("BCA0", "JNT0", {{"a", writejoint(good)}, {"broken", writejoint(bad)}});
}
