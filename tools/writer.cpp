// The fixture writer: lays out model and texture blocks as the readers expect them.
#include "writer.h"

#include <cmath>
#include <cstdio>

namespace
{

// Builds model and texture blocks, and the containers around them, in one growing byte vector. The
// block writers reserve headers and dictionary entries as zeros, keep their positions, append the
// data and then patch offsets and sizes over the zeros with set16 and set32. An offset counts from
// the start of the block, model or section that holds it, so that start is noted before anything
// is appended. writemdl0 and writetex0 give whole blocks, which writebmd0 and writebtx0 place
// behind a container header.
void align(bytes& out, std::size_t base, std::size_t unit)
{
    while ((out.size() - base) % unit)
        out.push_back(0);
}

// A dictionary header: a zero byte, the count, then zeros up to the entries at 16 + 4n.
// Gives the position of the first entry.
std::size_t putdict(bytes& out, std::size_t count, std::size_t entrysize,
                    const std::vector<std::string>& names)
{
    put8(out, 0);
    put8(out, static_cast<std::uint32_t>(count));
    out.resize(out.size() + 14 + 4 * count);
    std::size_t entries = out.size();
    // The entries stay zero until the caller patches them. Callers keep a position, not a pointer,
    // because later appends may move the vector's storage.
    out.resize(out.size() + entrysize * count);
    for (const std::string& name : names)
        putname(out, name);
    return entries;
}

// 4096 * 4096 / v rounded: the inverse of a 12-fraction-bit value; 0 for 0
std::uint32_t inverse(std::int32_t v)
{
    if (v == 0) return 0;
    // 8192 (2.0) gives 2048 (0.5). The product is taken in double, and a negative value keeps its
    // sign in two's complement.
    return static_cast<std::uint32_t>(
        static_cast<std::int32_t>(std::llround(double{fxone} * fxone / v)));
}

// Appends one node: flag word, translation, pivot pair or matrix, then scale. The flags alone tell
// a reader which parts are present, so the tests here and the order of the parts must match the
// flag word written.
void putobject(bytes& out, const wobject& obj)
{
    if (!obj.raw.empty()) {
        out.insert(out.end(), obj.raw.begin(), obj.raw.end());
        return;
    }
    std::uint32_t word = obj.flags;
    // Flags 6 with rot[0] = 4096 give 0x10000006: the first matrix value travels in the high half,
    // so the loop over `rot` below starts at 1.
    if (obj.dsfields) word = (word & 0xFFFF) | static_cast<std::uint16_t>(obj.rot[0]) << 16;
    put32(out, word);
    if (!(obj.flags & 1))
        for (std::int32_t c : obj.trans)
            put32(out, static_cast<std::uint32_t>(c));
    // Bit 3 counts only while bit 1 is clear: 0x08 writes the pair, 0x0A writes nothing.
    if ((obj.flags & 0x0A) == 0x08) {
        put16(out, static_cast<std::uint16_t>(obj.pa));
        put16(out, static_cast<std::uint16_t>(obj.pb));
    }
    if (!obj.dsfields) return;
    if ((obj.flags & 0x0A) == 0)
        for (std::size_t i = 1; i < obj.rot.size(); ++i)
            put16(out, static_cast<std::uint16_t>(obj.rot[i]));
    // All three scales come first, then all three inverses, 24 bytes in total.
    if (!(obj.flags & 4)) {
        for (std::int32_t c : obj.scale)
            put32(out, static_cast<std::uint32_t>(c));
        for (std::int32_t c : obj.scale)
            put32(out, inverse(c));
    }
}

// The element type sets the width in the file: 16-bit elements take two bytes, others four.
// Changing an array's type in writer.h therefore changes the layout.
template <class T, std::size_t n> void putwords(bytes& out, const std::array<T, n>& values)
{
    for (T v : values) {
        if constexpr (sizeof(T) == 2)
            put16(out, static_cast<std::uint16_t>(v));
        else
            put32(out, static_cast<std::uint32_t>(v));
    }
}

// The part up to `mag` is 44 bytes; the optional parts follow in fixed order. Each part is a
// multiple of four bytes, so the next record stays aligned.
void putmaterial(bytes& out, const wmaterial& mat)
{
    put32(out, 0); // no field known here; zero
    put32(out, mat.diffamb);
    put32(out, mat.specemi);
    put32(out, mat.polyattr);
    put32(out, 0); // no field known here; zero
    // Bits 16-23 come from `repeat` alone: 3 there gives 0x00030000, whatever `texparam` has in
    // those bits.
    put32(out, (mat.texparam & 0xFF00FFFF) | std::uint32_t{mat.repeat} << 16);
    put32(out, 0); // no field known here; zero
    put16(out, mat.palbase);
    put16(out, mat.flags);
    put16(out, mat.width);
    put16(out, mat.height);
    putwords(out, mat.mag);
    // Bits 1-3 leave parts out only when bit 0 is set. Flags 1 write 8 + 4 + 8 = 20 bytes; flags 9
    // drop the translation and write 12.
    if (mat.flags & 1) {
        if (!(mat.flags & 2)) putwords(out, mat.texscale);
        if (!(mat.flags & 4)) putwords(out, mat.texrot);
        if (!(mat.flags & 8)) putwords(out, mat.textrans);
    }
    if (mat.flags & 0x2000) putwords(out, mat.effect);
}

// Lays out three dictionaries, the index lists and the material records. All offsets count from
// `s`, where four reserved bytes take the positions of the texture and palette dictionaries.
void putmaterials(bytes& out, const wmodel& m)
{
    std::size_t s = out.size();
    out.resize(out.size() + 4);
    std::size_t matentries = putdict(out, m.mats.size(), 4, namesof(m.mats));
    std::size_t texdict = out.size();
    std::size_t texentries = putdict(out, m.texrefs.size(), 4, namesof(m.texrefs));
    std::size_t paldict = out.size();
    std::size_t palentries = putdict(out, m.palrefs.size(), 4, namesof(m.palrefs));
    set16(out, s, static_cast<std::uint32_t>(texdict - s));
    set16(out, s + 2, static_cast<std::uint32_t>(paldict - s));
    // each name's list of material indices; the entry holds its offset and, in its third
    // byte, its length
    auto putlists = [&](const std::vector<wnameref>& refs, std::size_t entries) {
        for (std::size_t i = 0; i < refs.size(); ++i) {
            std::uint32_t count = static_cast<std::uint32_t>(1 + refs[i].more.size());
            // A list of two materials at offset 0x60 gives 0x00020060. The offset has only the low
            // 16 bits, so the lists must start below 0x10000 from `s`.
            set32(out, entries + 4 * i,
                  static_cast<std::uint32_t>(out.size() - s) | (count & 0xFF) << 16);
            put8(out, refs[i].matid);
            out.insert(out.end(), refs[i].more.begin(), refs[i].more.end());
        }
    };
    putlists(m.texrefs, texentries);
    putlists(m.palrefs, palentries);
    // The lists are single bytes and may end anywhere; the records need a word boundary.
    align(out, 0, 4);
    for (std::size_t i = 0; i < m.mats.size(); ++i) {
        set32(out, matentries + 4 * i, static_cast<std::uint32_t>(out.size() - s));
        putmaterial(out, m.mats[i]);
    }
}

void putpolygons(bytes& out, const wmodel& m)
{
    std::size_t p = out.size();
    std::size_t entries = putdict(out, m.polys.size(), 4, namesof(m.polys));
    for (std::size_t i = 0; i < m.polys.size(); ++i) {
        // Taken before the header is appended, so the entry points at the polygon's header and not
        // at its list.
        set32(out, entries + 4 * i, static_cast<std::uint32_t>(out.size() - p));
        out.resize(out.size() + 8);
        put32(out, 16); // the list follows this header
        // The length without the padding that follows: a list of 5 bytes is stored as 5 and takes
        // 8.
        put32(out, static_cast<std::uint32_t>(m.polys[i].list.size()));
        out.insert(out.end(), m.polys[i].list.begin(), m.polys[i].list.end());
        align(out, 0, 4);
    }
}

// Appends a 64-byte header, then nodes, render commands, materials, polygons and envelopes. Each
// section's offset is patched in just before that section is appended, so moving a section means
// moving its set32 with it.
void putmodel(bytes& out, const wmodel& m)
{
    std::size_t base = out.size();
    out.resize(base + 64);
    out[base + 0x15] = m.scalerule;
    // The three counts are one byte each, so a model can describe at most 255 of each kind.
    out[base + 0x17] = static_cast<std::uint8_t>(m.objs.size());
    out[base + 0x18] = static_cast<std::uint8_t>(m.mats.size());
    out[base + 0x19] = static_cast<std::uint8_t>(m.polys.size());
    set32(out, base + 0x1C, static_cast<std::uint32_t>(m.posscale));
    set32(out, base + 0x20, inverse(m.posscale));
    set16(out, base + 0x24, m.stats.vertices);
    set16(out, base + 0x26, m.stats.polygons);
    set16(out, base + 0x28, m.stats.triangles);
    set16(out, base + 0x2A, m.stats.quads);
    for (std::size_t i = 0; i < m.box.size(); ++i)
        set16(out, base + 0x2C + 2 * i, static_cast<std::uint16_t>(m.box[i]));
    set32(out, base + 0x38, static_cast<std::uint32_t>(m.boxscale));
    set32(out, base + 0x3C, inverse(m.boxscale));
    std::size_t objdict = out.size();
    std::size_t entries = putdict(out, m.objs.size(), 4, namesof(m.objs));
    for (std::size_t i = 0; i < m.objs.size(); ++i) {
        set32(out, entries + 4 * i, static_cast<std::uint32_t>(out.size() - objdict));
        putobject(out, m.objs[i]);
    }
    // This is also where the render commands start, so it must be set before they are appended.
    set32(out, base + 4,
          static_cast<std::uint32_t>(out.size() - base)); // the last object ends here
    out.insert(out.end(), m.code.begin(), m.code.end());
    align(out, 0, 4);
    set32(out, base + 8, static_cast<std::uint32_t>(out.size() - base));
    putmaterials(out, m);
    set32(out, base + 12, static_cast<std::uint32_t>(out.size() - base));
    putpolygons(out, m);
    // the envelope records, or with none the model's end
    set32(out, base + 16, static_cast<std::uint32_t>(out.size() - base));
    for (const wenvelope& e : m.envelopes) {
        putwords(out, e.pos);
        putwords(out, e.normal);
    }
    // The model's whole size, envelopes included, so it comes after every append.
    set32(out, base, static_cast<std::uint32_t>(out.size() - base));
}

// Gives exactly `size` bytes: shorter data is filled up with zeros, empty data becomes all zeros
// and longer data is cut.
void puttexel(bytes& out, const bytes& given, std::size_t size)
{
    std::size_t start = out.size();
    out.insert(out.end(), given.begin(), given.end());
    out.resize(start + size);
}

} // namespace

void putname(bytes& out, const std::string& name)
{
    // A longer name is cut at 16 bytes, and one of exactly 16 has no NUL after it.
    for (std::size_t i = 0; i < 16; ++i)
        put8(out, i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

// Overwrites and never grows the vector: both bytes must already exist.
void set16(bytes& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put16(bytes& out, std::uint32_t v)
{
    put8(out, v);
    put8(out, v >> 8);
}

void put8(bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
}

void set32(bytes& out, std::size_t at, std::uint32_t v)
{
    set16(out, at, v);
    set16(out, at + 2, v >> 16);
}

void put32(bytes& out, std::uint32_t v)
{
    put16(out, v);
    put16(out, v >> 16);
}

bytes wordbytes(std::initializer_list<std::uint32_t> words)
{
    bytes out;
    for (std::uint32_t w : words)
        put32(out, w);
    return out;
}

std::size_t texelsize(int format, int wcode, int hcode)
{
    // Bits per texel by format. Format 3 with wcode 1 and hcode 0 is 16 * 8 * 4 / 8 = 64 bytes;
    // format 0 has no texels and gives 0.
    static const int bits[8] = {0, 8, 2, 4, 8, 2, 8, 16};
    return (std::size_t{8} << wcode) * (std::size_t{8} << hcode) * bits[format & 7] / 8;
}

bytes writemdl0(const std::vector<wmodel>& models)
{
    bytes out = {'M', 'D', 'L', '0', 0, 0, 0, 0};
    std::size_t entries = putdict(out, models.size(), 4, namesof(models));
    for (std::size_t i = 0; i < models.size(); ++i) {
        // The vector starts with the block, so its size is the model's offset from the block's
        // start.
        set32(out, entries + 4 * i, static_cast<std::uint32_t>(out.size()));
        putmodel(out, models[i]);
    }
    set32(out, 4, static_cast<std::uint32_t>(out.size()));
    return out;
}

// Writes header, dictionaries, texels, index data and palettes in that order. Positions inside a
// region are stored in units of 8 bytes, so the regions and the pieces they address start on
// multiples of 8; without the align calls the divisions would lose the remainder.
bytes writetex0(const wtex0& tex)
{
    bytes out = {'T', 'E', 'X', '0'};
    out.resize(0x3C);
    std::size_t texentries = putdict(out, tex.textures.size(), 8, namesof(tex.textures));
    align(out, 0, 4);
    std::size_t paldict = out.size();
    std::size_t palentries = putdict(out, tex.palettes.size(), 4, namesof(tex.palettes));
    set32(out, 0x34, static_cast<std::uint32_t>(paldict));

    // plain texels, then 4x4 texels, then 4x4 index data, each region 8-aligned
    for (int pass = 0; pass < 2; ++pass) {
        bool compressed = pass == 1;
        align(out, 0, 8);
        std::size_t region = out.size();
        set32(out, compressed ? 0x24 : 0x14, static_cast<std::uint32_t>(region));
        for (std::size_t i = 0; i < tex.textures.size(); ++i) {
            const wtexture& t = tex.textures[i];
            if ((t.format == 5) != compressed) continue;
            // Example: wcode 2, hcode 1, format 3 and color0 give 0x20 + 0x80 + 0xC00 + 0x2000 =
            // 0x2CA0.
            std::uint32_t param =
                t.wcode << 4 | t.hcode << 7 | t.format << 10 | (t.color0 ? 1 : 0) << 13;
            // Counted from the start of this pass's own region. In 16 bits of 8-byte units, a
            // texture must start less than 0x80000 bytes into it.
            set16(out, texentries + 8 * i, static_cast<std::uint32_t>((out.size() - region) / 8));
            set16(out, texentries + 8 * i + 2, param);
            puttexel(out, t.texels, texelsize(t.format, t.wcode, t.hcode));
            align(out, 0, 8);
        }
        set16(out, compressed ? 0x1C : 0x0C, static_cast<std::uint32_t>((out.size() - region) / 8));
    }
    std::size_t index = out.size();
    set32(out, 0x28, static_cast<std::uint32_t>(index));
    // Half the texel size, in the same order as the second pass. An 8 x 8 texture has 16 texel
    // bytes and 8 index bytes, so no padding arises and an index offset is half its texel offset.
    for (const wtexture& t : tex.textures)
        if (t.format == 5) puttexel(out, t.index, texelsize(t.format, t.wcode, t.hcode) / 2);
    align(out, 0, 8);

    std::size_t paldata = out.size();
    set32(out, 0x38, static_cast<std::uint32_t>(paldata));
    std::vector<int> order = tex.palorder;
    if (order.empty())
        for (std::size_t i = 0; i < tex.palettes.size(); ++i)
            order.push_back(static_cast<int>(i));
    std::vector<std::size_t> starts(tex.palettes.size());
    // A given order must name each palette that has its own colours: one left out gets no data and
    // keeps start 0.
    for (int i : order) {
        if (tex.palettes[i].sharewith >= 0) continue;
        starts[i] = out.size() - paldata;
        for (std::uint16_t c : tex.palettes[i].colours)
            put16(out, c);
        align(out, 0, 8);
    }
    // A second loop, because a palette may share with one whose data comes later in the order.
    // Only one step is followed, so the palette shared with must have data of its own.
    for (std::size_t i = 0; i < tex.palettes.size(); ++i) {
        int from = tex.palettes[i].sharewith >= 0 ? tex.palettes[i].sharewith : static_cast<int>(i);
        set16(out, palentries + 4 * i, static_cast<std::uint32_t>(starts[from] / 8));
    }
    set16(out, 0x30, static_cast<std::uint32_t>((out.size() - paldata) / 8));
    set32(out, 4, static_cast<std::uint32_t>(out.size()));
    return out;
}

// Puts the blocks behind a 16-byte header and a table of their file offsets. One block starts at
// 20, after its single entry; with two, the first starts at 24.
static bytes writecontainer(const char* magic, std::uint32_t magic2,
                            const std::vector<bytes>& blocks)
{
    bytes out(magic, magic + 4);
    put32(out, magic2);
    put32(out, 0);
    put16(out, 16); // header size
    put16(out, static_cast<std::uint32_t>(blocks.size()));
    std::size_t table = out.size();
    out.resize(table + 4 * blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Padding goes in before the offset is taken, so the table points at the block itself.
        align(out, 0, 4);
        set32(out, table + 4 * i, static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), blocks[i].begin(), blocks[i].end());
    }
    set32(out, 8, static_cast<std::uint32_t>(out.size()));
    return out;
}

bytes writebmd0(const std::vector<bytes>& blocks)
{
    return writecontainer("BMD0", 0x0002FEFF, blocks);
}

bytes writebtx0(const bytes& tex0)
{
    return writecontainer("BTX0", 0x0001FEFF, {tex0});
}

bool writefile(const std::string& path, const bytes& data)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}
