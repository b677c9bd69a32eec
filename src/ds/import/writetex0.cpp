// writetex0: header, texture and palette dictionaries, texels, 4x4 texels and their index data,
// palettes on 16 bytes; writeblockfile and writebtx0.
#include "ds/import/writetex0.h"

#include <algorithm>
#include <string>

#include "ds/import/bytewriter.h"
#include "ds/import/dictionary.h"

namespace tavrik::ds
{

namespace
{

// Counts doublings from 8 up to the side: 8 gives 0, 64 gives 3, 1024 gives 7. The result goes
// into three bits of a texture's entry, so a side above 1024 would spill into the field next to
// it.
unsigned sidecode(int side)
{
    unsigned code = 0;
    while ((8 << code) < side)
        ++code;
    return code;
}

// 0xFFFF * 8 is 524280, eight bytes short of texturememory. Textures that fill the memory exactly
// in one region therefore get past overlimit and are refused by the region check in writetex0.
constexpr std::size_t maxregion = 0xFFFF * 8; // offsets and sizes in 8-byte units, 16 bits

std::string side(const texentry& t)
{
    return std::to_string(t.width) + "x" + std::to_string(t.height);
}

// The first limit the textures and palettes pass, or "".
std::string overlimit(std::span<const texentry> textures, std::span<const palentry> palettes)
{
    if (textures.size() > 255)
        return std::to_string(textures.size()) + " textures: a texture block holds 255";
    if (palettes.size() > 255)
        return std::to_string(palettes.size()) + " palettes: a texture block holds 255";
    std::vector<std::string> names;
    for (const texentry& t : textures)
        names.push_back(t.name);
    if (std::optional<std::string> why = badname(names)) return "texture names: " + *why;
    names.clear();
    for (const palentry& p : palettes)
        names.push_back(p.name);
    if (std::optional<std::string> why = badname(names)) return "palette names: " + *why;
    // One total for all textures: index data takes texture memory just as texels do.
    std::size_t memory = 0;
    for (const texentry& t : textures) {
        // The order matters: || stops at a side that texelside refuses, so texelbytes and
        // indexbytes are asked only about sides it accepts.
        if (!texelside(t.width) || !texelside(t.height) ||
            t.texels.size() != texelbytes(t.format, t.width, t.height) ||
            t.index.size() != indexbytes(t.format, t.width, t.height))
            return "texture '" + t.name + "': its texel data does not match its " +
                   formatword(t.format) + " format at " + side(t);
        memory += t.texels.size() + t.index.size();
    }
    if (memory > texturememory)
        return "the textures take " + std::to_string(memory) +
               " bytes of texture memory: the DS has " + std::to_string(texturememory);
    return "";
}

// Each palette's place in the palette data, 16-byte aligned, and the data; a palette equal to
// the start of one stored before reads that one's colours.
std::vector<std::size_t> layoutpalettes(std::span<const palentry> palettes, bytes& data)
{
    // One place for each palette in the order given, shared or not, so that at[i] belongs to
    // palettes[i].
    std::vector<std::size_t> at;
    std::vector<std::size_t> stored; // indices of the palettes whose colours were written
    for (const palentry& p : palettes) {
        // Only a stored palette at least as long can be shared: {1, 2} after {1, 2, 3} reuses its
        // place, while {1, 2, 3} after {1, 2} is written anew. Colours are compared whole, before
        // bit 15 is masked off, so two that differ only there do not match.
        auto same = std::find_if(stored.begin(), stored.end(), [&](std::size_t s) {
            const std::vector<std::uint16_t>& c = palettes[s].colours;
            return p.colours.size() <= c.size() &&
                   std::equal(p.colours.begin(), p.colours.end(), c.begin());
        });
        if (same != stored.end()) {
            at.push_back(at[*same]);
            continue;
        }
        // The padding comes before the place is recorded, so the place itself is the aligned one.
        // After a palette of 20 colours (40 bytes) the next starts at 48.
        while (data.size() % 16)
            data.push_back(0);
        at.push_back(data.size());
        // `at` has just grown by this palette's place, so its last index is also the palette's own
        // index.
        stored.push_back(at.size() - 1);
        for (std::uint16_t c : p.colours)
            put16(data, c & 0x7FFF);
        while (data.size() % 8) // whole units of four colours
            data.push_back(0);
    }
    // The data's length is a multiple of 16 too, so the header's size in 8-byte units loses
    // nothing.
    while (data.size() % 16)
        data.push_back(0);
    return at;
}

} // namespace

core::result<std::vector<std::uint8_t>> writetex0(std::span<const texentry> textures,
                                                  std::span<const palentry> palettes)
{
    if (std::string why = overlimit(textures, palettes); !why.empty()) return core::failure(why);
    // the texel data of all formats but 4x4, the 4x4 texels, their index data: offsets of
    // each texture in its region
    bytes plain, compressed, index;
    std::vector<std::size_t> offsets;
    for (const texentry& t : textures) {
        // Offsets count from the start of the texture's own region, not of the block; the header
        // says where each region starts. Index data is appended in texture order, and no offset of
        // it is kept for each texture.
        bytes& region = t.format == texformat::block4x4 ? compressed : plain;
        offsets.push_back(region.size());
        region.insert(region.end(), t.texels.begin(), t.texels.end());
        index.insert(index.end(), t.index.begin(), t.index.end());
    }
    bytes paldata;
    const std::vector<std::size_t> palat = layoutpalettes(palettes, paldata);
    // Measured after the layout, so a shared palette costs nothing and the padding counts.
    if (paldata.size() > palettememory)
        return core::failure("the palettes take " + std::to_string(paldata.size()) +
                             " bytes of palette memory: the DS has " +
                             std::to_string(palettememory));
    // This has to pass before the entries are built: they store offset / 8 in 16 bits, which a
    // larger region would overflow.
    for (const bytes* region : {&plain, &compressed})
        if (region->size() > maxregion)
            return core::failure("the texel data takes " + std::to_string(region->size()) +
                                 " bytes: a texture block's offsets reach " +
                                 std::to_string(maxregion));

    bytes texentries, palentries;
    std::vector<std::string> texnames, palnames;
    for (std::size_t i = 0; i < textures.size(); ++i) {
        const texentry& t = textures[i];
        put16(texentries, offsets[i] / 8);
        // Width code from bit 4, height code from bit 7, format from bit 10, the color0 flag at
        // bit 13. For 64x32 the two codes are 3 and 2, which give 0x30 | 0x100 = 0x130 before the
        // format and flag.
        put16(texentries, sidecode(t.width) << 4 | sidecode(t.height) << 7 |
                              unsigned(t.format) << 10 | (t.color0 ? 1u : 0u) << 13);
        // The sides again, in texels: 64x32 gives 0x40 | 0x10000, with the top bit 0x80010040.
        put32(texentries, std::size_t(t.width) | std::size_t(t.height) << 11 | 0x80000000u);
        texnames.push_back(t.name);
    }
    bool fourcolour = false;
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        put16(palentries, palat[i] / 8);
        put16(palentries, palettes[i].fourcolour ? 1 : 0);
        fourcolour |= palettes[i].fourcolour;
        palnames.push_back(palettes[i].name);
    }
    // 8 and 4 are the bytes that the loops above wrote for each entry; a field added there must
    // change them as well.
    const bytes texdict = writedictionary(texnames, 8, texentries);
    const bytes paldict = writedictionary(palnames, 4, palentries);

    // The header is 0x3C zero bytes at first, because its offsets are known only once every part
    // is appended. Fields not set below stay zero.
    bytes out(0x3C, 0);
    std::copy_n("TEX0", 4, out.begin());
    out.insert(out.end(), texdict.begin(), texdict.end());
    const std::size_t paldictat = out.size();
    out.insert(out.end(), paldict.begin(), paldict.end());
    const std::size_t plainat = out.size();
    out.insert(out.end(), plain.begin(), plain.end());
    const std::size_t compressedat = out.size();
    out.insert(out.end(), compressed.begin(), compressed.end());
    const std::size_t indexat = out.size();
    out.insert(out.end(), index.begin(), index.end());
    const std::size_t paldataat = out.size();
    out.insert(out.end(), paldata.begin(), paldata.end());

    // The block's whole size, so it must follow the last insert.
    set32(out, 0x04, out.size());
    set16(out, 0x0C, plain.size() / 8);
    set16(out, 0x0E, 0x3C); // the texture dictionary
    set32(out, 0x14, plainat);
    set16(out, 0x1C, compressed.size() / 8);
    // Both texel regions name the same dictionary, which lies right behind the header.
    set16(out, 0x1E, 0x3C);
    set32(out, 0x24, compressedat);
    set32(out, 0x28, indexat);
    set16(out, 0x30, paldata.size() / 8);
    set16(out, 0x32, fourcolour ? 0x8000 : 0);
    set32(out, 0x34, paldictat);
    set32(out, 0x38, paldataat);
    return out;
}

std::vector<std::uint8_t> writeblockfile(std::string_view tag, std::uint16_t version,
                                         std::span<const std::vector<std::uint8_t>> blocks)
{
    // A longer tag is cut to four characters and a shorter one filled with spaces, so the fields
    // after it keep their places.
    bytes out(tag.begin(), tag.begin() + std::min<std::size_t>(tag.size(), 4));
    out.resize(4, ' ');
    put16(out, 0xFEFF);
    put16(out, version);
    put32(out, 0); // the file's size, below
    // The header's own size: 4 for the tag, 2 + 2, 4 for the file's size, 2 + 2.
    put16(out, 16);
    put16(out, blocks.size());
    const std::size_t table = out.size();
    // Room for one 32-bit offset per block, filled in as the blocks land. With two blocks the
    // table spans bytes 16 to 23 and the first block starts at 24.
    out.resize(table + 4 * blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        while (out.size() % 4)
            out.push_back(0);
        set32(out, table + 4 * i, out.size());
        out.insert(out.end(), blocks[i].begin(), blocks[i].end());
    }
    set32(out, 8, out.size());
    return out;
}

core::result<std::vector<std::uint8_t>> writebtx0(std::span<const texentry> textures,
                                                  std::span<const palentry> palettes)
{
    core::result<bytes> block = writetex0(textures, palettes);
    if (!block) return block.error();
    // The span views the one block in place; `block` outlives the call, so nothing is copied to
    // make a list.
    return writeblockfile("BTX0", 1, std::span(&*block, 1));
}

} // namespace tavrik::ds
