// The model block reader: objects, materials, texture and palette names, polygons.
#include "classic/readmdl0.h"

#include <cstddef>
#include <cstdint>

#include "classic/decodecode.h"
#include "core/printable.h"

namespace tavrik::classic
{

using core::bytestream;
using core::trace;

namespace
{

// Turns one model block into modelinfo records. readmdl0 collects all model offsets and names,
// then readmodel reads each model's header and follows its offsets to objects, materials, polygons
// and finally render commands. That order matters: each step sizes an array that decodecode later
// checks its indexes against. The helpers share one stream and seek freely, and the sticky overrun
// flag lets a step read a group of fields and test once afterwards. A failure in one model
// discards the whole block.
std::int32_t signed32(std::uint32_t v)
{
    return static_cast<std::int32_t>(v);
}

// Takes the low 16 bits as a signed number with 12 fraction bits: 0x1000 gives 1.0 and 0xF000
// gives -1.0.
float fixed16(std::uint32_t v)
{
    return static_cast<float>(static_cast<std::int16_t>(v)) / 4096.0f;
}

void readobject(bytestream& s, objinfo& obj)
{
    std::uint32_t flags = read32(s);
    // A clear bit 0 means that a translation follows. It comes before the pivot values, so it must
    // be read first.
    if (!(flags & 1)) {
        obj.hastrans = 1;
        for (float& c : obj.trans)
            c = static_cast<float>(signed32(read32(s))) / 4096.0f;
    }
    // Pivot values are present when bit 3 is set and bit 1 is clear. Flags 0x0148 pass, since 0x48
    // & 0x0A is 0x08, and give pivot 4 and neg 1.
    if ((flags & 0x0A) == 0x08) {
        obj.haspivot = 1;
        obj.pa = fixed16(read16(s));
        obj.pb = fixed16(read16(s));
        obj.pivot = (flags >> 4) & 15;
        obj.neg = (flags >> 8) & 15;
    }
}

// Reads the object dictionary at base: a count, offsets relative to base, then fixed-length names.
// Offsets carry no lengths, so each object ends where the next begins and the last at codestart.
// Overrun is left for readmodel to test.
void readobjects(bytestream& s, std::size_t base, std::size_t codestart, modelinfo& m)
{
    seekto(s, base);
    skip(s, 1);
    // Past the end readbyte gives -1, which the mask makes 255; the resize stays small and the
    // overrun flag still records the failure.
    std::size_t count = static_cast<std::size_t>(readbyte(s) & 0xFF);
    skip(s, 14 + 4 * count);
    m.objs.resize(count);
    std::vector<std::size_t> starts(count);
    for (std::size_t& start : starts)
        start = base + read32(s);
    for (objinfo& obj : m.objs)
        obj.name = readname(s);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t end = i + 1 < count ? starts[i + 1] : codestart;
        // the data runs up to the next object; four bytes or fewer hold no more than the flags
        if (end <= starts[i] || end - starts[i] <= 4) continue;
        seekto(s, starts[i]);
        readobject(s, m.objs[i]);
    }
}

// Reads one name dictionary of the material section: entry i names the material that
// receives name i. Gives the entry count; none when a named material lies outside the
// model's materials or the dictionary runs past the end of the file.
std::optional<std::size_t> readnames(bytestream& s, std::size_t dict, std::size_t section,
                                     modelinfo& m, bool textures, const dumpto& d)
{
    seekto(s, dict);
    skip(s, 1);
    std::size_t count = static_cast<std::size_t>(readbyte(s) & 0xFF);
    trace(d.out, textures ? "DEBUG: texnum = %d\n" : "DEBUG: palnum = %d\n",
          static_cast<int>(count));
    // The bound on count also keeps the listing in readmaterials, which indexes the materials by
    // dictionary entry, inside m.mats.
    if (s.overrun || count > m.mats.size()) return std::nullopt;
    if (count == 0) return count;
    skip(s, 14 + 4 * count);
    // The names follow the complete entry table, so the material indexes are collected first and
    // matched with the names in a second loop.
    std::vector<std::size_t> matids(count);
    for (std::size_t& matid : matids) {
        std::uint32_t entry = read32(s);
        std::size_t next = s.pos;
        // The low half of the entry is an offset from the section to a byte holding the material
        // index. The position is saved and restored around this jump so that the next entry
        // follows.
        seekto(s, section + (entry & 0xFFFF));
        matid = static_cast<std::size_t>(readbyte(s) & 0xFF);
        seekto(s, next);
        if (matid >= m.mats.size()) return std::nullopt;
    }
    if (s.overrun) return std::nullopt;
    for (std::size_t matid : matids) {
        // If two entries name the same material, the later name replaces the earlier one.
        std::string name = readname(s);
        (textures ? m.mats[matid].texname : m.mats[matid].palname) = name;
        trace(d.out, textures ? "tex (matid=%d): '%s'\n" : "pal (matid=%d): '%s'\n",
              static_cast<int>(matid), core::printable(name).c_str());
    }
    if (s.overrun) return std::nullopt;
    return count;
}

bool readmaterials(bytestream& s, std::size_t section, std::size_t matcount, modelinfo& m,
                   const dumpto& d)
{
    seekto(s, section);
    std::size_t texdict = section + read16(s);
    std::size_t paldict = section + read16(s);
    // The materials must exist before readnames runs, since it checks its indexes against them and
    // writes names into them.
    m.mats.resize(matcount);
    skip(s, 16 + 4 * matcount);
    for (matinfo& mat : m.mats) {
        std::uint32_t entry = read32(s);
        std::size_t next = s.pos;
        // Each entry is an offset from the section to a material's data; only the byte at 22
        // within it is kept.
        seekto(s, section + entry + 22);
        mat.repeat = static_cast<std::uint16_t>(readbyte(s) & 0xFF);
        seekto(s, next);
    }
    if (s.overrun) return false;
    std::optional<std::size_t> texcount = readnames(s, texdict, section, m, true, d);
    if (!texcount || !readnames(s, paldict, section, m, false, d)) return false;
    // the listing runs over the texture dictionary's entries, not over the materials
    for (std::size_t i = 0; i < *texcount; ++i)
        trace(d.out, "DEBUG: matid = %d, texname: %s, palname: %s\n", static_cast<int>(i),
              core::printable(m.mats[i].texname).c_str(),
              core::printable(m.mats[i].palname).c_str());
    return true;
}

bool readpolygons(bytestream& s, std::size_t section, std::size_t polycount, modelinfo& m,
                  const dumpto& d)
{
    seekto(s, section);
    skip(s, 2); // the dictionary's own count is not used: the model header's count decides
    trace(d.out, "DEBUG: polynum = %d\n", static_cast<int>(polycount));
    m.polys.resize(polycount);
    skip(s, 14 + 4 * polycount);
    std::vector<std::size_t> starts(polycount);
    for (std::size_t& start : starts)
        start = section + read32(s);
    for (polyinfo& poly : m.polys)
        poly.name = readname(s);
    std::vector<std::size_t> sizes(polycount);
    for (std::size_t i = 0; i < polycount; ++i) {
        // Two words at byte 8 of the polygon's header give the display list's offset, relative to
        // that header, and its size. With a header at 0x200 and words 0x10 and 0x40, the list is
        // the bytes from 0x210 up to 0x250.
        seekto(s, starts[i] + 8);
        starts[i] += read32(s);
        sizes[i] = read32(s);
    }
    for (std::size_t i = 0; i < polycount; ++i) {
        seekto(s, starts[i]);
        // readbytes checks the size against the file before it copies, so an oversized value from
        // the file fails without a large allocation.
        if (!readbytes(s, sizes[i], m.polys[i].data)) return false;
        m.polys[i].offset = static_cast<std::uint32_t>(starts[i]);
    }
    return !s.overrun;
}

bool readmodel(bytestream& s, modelinfo& m, const dumpto& d)
{
    std::size_t base = m.offset;
    seekto(s, base);
    read32(s); // model size, unused
    // The section offsets in the header are relative to the model's own start, not to the block or
    // the file.
    std::size_t codestart = base + read32(s);
    std::size_t matsection = base + read32(s);
    std::size_t polysection = base + read32(s);
    read32(s); // unused
    skip(s, 4);
    std::size_t matcount = static_cast<std::size_t>(readbyte(s) & 0xFF);
    std::size_t polycount = static_cast<std::size_t>(readbyte(s) & 0xFF);
    // Stops before counts made of past-the-end bytes can size anything.
    if (s.overrun) return false;
    readobjects(s, base + 64, codestart, m);
    if (s.overrun) return false;
    if (!readmaterials(s, matsection, matcount, m, d)) return false;
    if (!readpolygons(s, polysection, polycount, m, d)) return false;
    // The commands run up to the start of the material section, which serves as their end bound.
    return decodecode(s, codestart, matsection, m, d);
}

} // namespace

std::optional<std::vector<modelinfo>> readmdl0(bytestream& s, std::uint32_t blockoffset,
                                               const dumpto& d)
{
    read32(s); // block size, unused
    skip(s, 1);
    int count = readbyte(s);
    trace(d.out, "No. of Model = %02x\n", static_cast<unsigned>(count));
    // Covers both a zero count and the -1 that readbyte gives at the end of the file.
    if (count <= 0) return std::nullopt;
    std::vector<modelinfo> models(static_cast<std::size_t>(count));
    skip(s, 14 + 4 * models.size());
    for (modelinfo& m : models) {
        std::size_t offset = std::size_t{blockoffset} + read32(s);
        if (offset >= s.bytes.size()) return std::nullopt;
        m.offset = static_cast<std::uint32_t>(offset);
    }
    for (modelinfo& m : models)
        m.name = readname(s);
    if (s.overrun) return std::nullopt;
    // readmodel moves the stream away, so this loop must wait until all offsets and names have
    // been read.
    for (modelinfo& m : models)
        if (!readmodel(s, m, d)) return std::nullopt;
    return models;
}

} // namespace tavrik::classic
