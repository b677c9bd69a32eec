// The texture block reader: texture and palette dictionaries, texel and 4x4 index data,
// palettes converted to RGBA.
#include "core/readtex0.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/printable.h"
#include "core/widen.h"

namespace tavrik::core
{

namespace
{

constexpr int bitspertexel[8] = {0, 8, 2, 4, 8, 2, 8, 16};
constexpr int format4x4 = 5;
// Offsets are kept in 32 bits; a larger one is held as the largest, which lies past the end
// of any file whose 32-bit size word matched its length.
constexpr std::size_t maxoffset = 0xFFFFFFFF;

std::uint32_t clampoffset(std::size_t offset)
{
    return static_cast<std::uint32_t>(std::min(offset, maxoffset));
}

struct tex0header {
    std::size_t blockend = 0;
    std::size_t texdata = 0;    // base of the texel offsets, all formats but 4x4
    std::size_t texdata4x4 = 0; // base of the 4x4 texel offsets
    std::size_t index4x4 = 0;   // the 4x4 textures' index data, one after the other
    std::size_t paldict = 0;
    std::size_t paldata = 0;
};

tex0header readheader(bytestream& s, std::size_t blockoffset, tracesink dump)
{
    tex0header h;
    std::uint32_t blocksize = read32(s);
    h.blockend = blockoffset + blocksize;
    trace(dump, "DEBUG: blockoffset = %08x, blocksize = %08x\n", static_cast<unsigned>(blockoffset),
          static_cast<unsigned>(blocksize));
    skip(s, 4);
    read16(s); // texel data size in 8-byte units, unused
    skip(s, 6);
    h.texdata = blockoffset + read32(s);
    skip(s, 4);
    read16(s); // 4x4 texel data size, unused
    skip(s, 6);
    h.texdata4x4 = blockoffset + read32(s);
    h.index4x4 = blockoffset + read32(s);
    skip(s, 4);
    read16(s); // palette data size, unused
    skip(s, 2);
    h.paldict = blockoffset + read32(s);
    h.paldata = blockoffset + read32(s);
    return h;
}

void readtextures(bytestream& s, const tex0header& h, std::vector<matinfo>& table, int texnum)
{
    skip(s, 14 + 4 * static_cast<std::size_t>(texnum));
    for (int i = 0; i < texnum; ++i) {
        matinfo& tex = table[i];
        std::size_t offset = std::size_t{read16(s)} * 8;
        std::uint32_t param = read16(s);
        skip(s, 4);
        tex.color0 = (param >> 13) & 1;
        tex.format = (param >> 10) & 7;
        tex.width = 8 << ((param >> 4) & 7);
        tex.height = 8 << ((param >> 7) & 7);
        offset += tex.format == format4x4 ? h.texdata4x4 : h.texdata;
        tex.texoffset = clampoffset(offset);
        tex.texsize =
            static_cast<std::uint32_t>(tex.width * tex.height * bitspertexel[tex.format] / 8);
    }
    for (int i = 0; i < texnum; ++i)
        table[i].texname = readname(s);
}

void readpalettes(bytestream& s, const tex0header& h, std::vector<matinfo>& table, int palnum)
{
    seekto(s, h.paldict + 16 + 4 * static_cast<std::size_t>(palnum));
    for (int i = 0; i < palnum; ++i) {
        table[i].paloffset = clampoffset(h.paldata + std::size_t{read16(s)} * 8);
        skip(s, 2);
    }
    for (int i = 0; i < palnum; ++i)
        table[i].palname = readname(s);
}

// A palette ends where the nearest palette starting above it begins, or at the block end;
// dictionaries need not list palettes in offset order. A palette past the block end gets a
// negative size, which fails the block when its colours are converted.
std::vector<std::int64_t> sizepalettes(const tex0header& h, std::vector<matinfo>& table, int palnum,
                                       tracesink dump)
{
    std::vector<std::int64_t> sizes(static_cast<std::size_t>(palnum));
    for (int i = 0; i < palnum; ++i) {
        std::size_t start = table[i].paloffset;
        std::size_t end = h.blockend;
        bool above = false;
        for (int j = 0; j < palnum; ++j) {
            std::size_t other = table[j].paloffset;
            if (other > start && (!above || other < end)) {
                end = other;
                above = true;
            }
        }
        std::int64_t size = static_cast<std::int64_t>(end) - static_cast<std::int64_t>(start);
        sizes[i] = size;
        if (size >= 0)
            table[i].palsize = static_cast<std::uint32_t>(
                std::min<std::size_t>(static_cast<std::size_t>(size), maxoffset));
        if (i + 1 < palnum)
            trace(dump, "pal '%s' size = %d\n", printable(table[i].palname).c_str(),
                  static_cast<int>(size));
    }
    return sizes;
}

bool readtexels(bytestream& s, const tex0header& h, std::vector<matinfo>& table, int texnum,
                tracesink dump)
{
    std::size_t spdataoffset = h.index4x4;
    for (int i = 0; i < texnum; ++i) {
        matinfo& tex = table[i];
        if (tex.texsize == 0) continue;
        seekto(s, tex.texoffset);
        if (!readbytes(s, tex.texsize, tex.texdata)) return false;
        if (tex.format != format4x4) continue;
        std::size_t spdatasize = tex.texsize / 2;
        trace(dump, "DEBUG: 4x4-texel spdataoffset = %08x, spdatasize = %08x\n",
              static_cast<unsigned>(spdataoffset), static_cast<unsigned>(spdatasize));
        seekto(s, spdataoffset);
        if (!readbytes(s, spdatasize, tex.spdata)) return false;
        spdataoffset += spdatasize;
    }
    return true;
}

bool convertpalettes(bytestream& s, std::vector<matinfo>& table,
                     const std::vector<std::int64_t>& sizes, tracesink dump)
{
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] < 0) return false; // no colour buffer of a negative size
        matinfo& pal = table[i];
        std::size_t palentry = pal.palsize / 2;
        trace(dump, "DEBUG: converting pal '%s', palentry = %d\n", printable(pal.palname).c_str(),
              static_cast<int>(palentry));
        if (!fits(pal.paloffset, palentry * 2, s.bytes.size())) return false;
        seekto(s, pal.paloffset);
        pal.paldata.resize(palentry);
        for (rgba& c : pal.paldata) {
            std::uint32_t v = read16(s);
            c = {widen(v, widening::shift), widen(v >> 5, widening::shift),
                 widen(v >> 10, widening::shift), 255};
        }
    }
    return true;
}

} // namespace

std::optional<std::vector<matinfo>> readtex0(bytestream& s, std::uint32_t blockoffset, int& texnum,
                                             int& palnum, tracesink dump)
{
    tex0header h = readheader(s, blockoffset, dump);
    skip(s, 1);
    int textures = readbyte(s);
    std::size_t dictpos = s.pos;
    seekto(s, h.paldict + 1);
    int palettes = readbyte(s);
    seekto(s, dictpos);
    if (s.overrun) return std::nullopt;
    trace(dump, "texnum = %d, palnum = %d\n", textures, palettes);
    std::vector<matinfo> table(static_cast<std::size_t>(std::max(textures, palettes)));
    readtextures(s, h, table, textures);
    if (s.overrun) return std::nullopt;
    for (int i = 0; i < textures; ++i) {
        const matinfo& tex = table[i];
        trace(dump, "tex %2d '%-16s': offset = %08x size = %08x [W,H] = [%d,%d]\n", i,
              printable(tex.texname).c_str(), tex.texoffset, tex.texsize, tex.width, tex.height);
    }
    readpalettes(s, h, table, palettes);
    if (s.overrun) return std::nullopt;
    std::vector<std::int64_t> palsizes = sizepalettes(h, table, palettes, dump);
    if (!readtexels(s, h, table, textures, dump)) return std::nullopt;
    if (!convertpalettes(s, table, palsizes, dump)) return std::nullopt;
    texnum = textures;
    palnum = palettes;
    return table;
}

} // namespace tavrik::core
