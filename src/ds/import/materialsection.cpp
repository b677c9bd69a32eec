// The material records as the DS's converter writes them (the masks and the flags' upper bits
// it sets), each texture and palette listed once with every material that takes it.
#include "ds/import/materialsection.h"

#include <algorithm>
#include <cmath>

#include "ds/import/dictionary.h"
#include "ds/import/noderecord.h"

namespace tavrik::ds
{

namespace
{

std::uint32_t five(float v)
{
    if (!(v > 0)) return 0; // NaN too
    return static_cast<std::uint32_t>(std::lround(std::min(double(v), 1.0) * 31));
}

// The record of one material: the colour words, the polygon attributes and their mask, the
// texture parameters and theirs, the texture's size and the texture matrix's parts.
bytes record(const scenematerial& m)
{
    bytes out;
    put16(out, 0);
    put16(out, 0); // the record's size, below
    put32(out, colour15(m.diffuse) | (m.vertexdiffuse ? 0x8000u : 0) |
                   std::uint32_t(colour15(m.ambient)) << 16);
    put32(out, colour15(m.specular) | (m.shininess ? 0x8000u : 0) |
                   std::uint32_t(colour15(m.emission)) << 16);
    put32(out, (m.lights & 15) | std::uint32_t(m.mode & 3) << 4 | (m.back ? 0x40u : 0) |
                   (m.front ? 0x80u : 0) | (m.fog ? 0x8000u : 0) |
                   std::uint32_t(std::clamp(m.alpha, 0, 31)) << 16 |
                   std::uint32_t(m.polygonid & 63) << 24);
    put32(out, 0x3F1FF8FF); // the attributes the material sets
    put32(out, (m.repeats ? 1u << 16 : 0) | (m.repeatt ? 1u << 17 : 0) | (m.flips ? 1u << 18 : 0) |
                   (m.flipt ? 1u << 19 : 0) | std::uint32_t(m.texgen & 3) << 30);
    put32(out, 0xFFFFFFFF);
    put16(out, 0); // palette base, set by the game
    std::int32_t scale[2], sin, cos, trans[2];
    bool ok = fixed(m.texscale.x, 0x7FFFFFFF, scale[0]) &&
              fixed(m.texscale.y, 0x7FFFFFFF, scale[1]) && fixed(m.texsin, 0x7FFF, sin) &&
              fixed(m.texcos, 0x7FFF, cos) && fixed(m.textranslation.x, 0x7FFFFFFF, trans[0]) &&
              fixed(m.textranslation.y, 0x7FFFFFFF, trans[1]);
    const bool matrix = m.texmatrix && ok;
    const bool scaleone = !matrix || (scale[0] == fxone && scale[1] == fxone);
    const bool rotzero = !matrix || (sin == 0 && cos == fxone);
    const bool transzero = !matrix || (trans[0] == 0 && trans[1] == 0);
    std::array<std::int32_t, 16> effect{};
    const bool effected = m.effect && [&] {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (!fixed((*m.effect)[c][r], 0x7FFFFFFF, effect[std::size_t(4 * c + r)]))
                    return false;
        return true;
    }();
    put16(out, 0x1FC0 | (matrix ? 1 : 0) | (scaleone ? 2 : 0) | (rotzero ? 4 : 0) |
                   (transzero ? 8 : 0) | (effected ? 0x2000 : 0));
    put16(out, std::size_t(std::max(m.texwidth, 0)));
    put16(out, std::size_t(std::max(m.texheight, 0)));
    put32(out, fxone); // width and height magnification
    put32(out, fxone);
    if (!scaleone) {
        put32(out, std::uint32_t(scale[0]));
        put32(out, std::uint32_t(scale[1]));
    }
    if (!rotzero) {
        put16(out, std::uint16_t(sin));
        put16(out, std::uint16_t(cos));
    }
    if (!transzero) {
        put32(out, std::uint32_t(trans[0]));
        put32(out, std::uint32_t(trans[1]));
    }
    if (effected) // for row vectors, (x, y, z, 1) times it: its rows are the columns here
        for (std::int32_t v : effect)
            put32(out, std::uint32_t(v));
    set16(out, 2, out.size());
    return out;
}

// The names of one kind (textures or palettes) in the order materials first name them, each
// with the materials that take it.
struct namelists {
    std::vector<std::string> names;
    std::vector<std::vector<std::uint8_t>> materials;
};

namelists listsof(std::span<const scenematerial> materials, bool textures)
{
    namelists l;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const std::string& name = textures ? materials[i].texname : materials[i].palname;
        if (name.empty()) continue;
        auto at = std::find(l.names.begin(), l.names.end(), name);
        if (at == l.names.end()) {
            l.names.push_back(name);
            l.materials.emplace_back();
            at = l.names.end() - 1;
        }
        l.materials[std::size_t(at - l.names.begin())].push_back(std::uint8_t(i));
    }
    return l;
}

} // namespace

std::uint16_t colour15(const glm::vec3& c)
{
    return std::uint16_t(five(c.r) | five(c.g) << 5 | five(c.b) << 10);
}

bytes materialsection(std::span<const scenematerial> materials)
{
    const namelists tex = listsof(materials, true), pal = listsof(materials, false);
    std::vector<std::string> matnames;
    for (const scenematerial& m : materials)
        matnames.push_back(m.name);
    // the sizes first: the dictionaries' entries hold offsets from the section's start
    const std::size_t matdict = writedictionary(matnames, 4, bytes(4 * materials.size())).size();
    const std::size_t texdict = writedictionary(tex.names, 4, bytes(4 * tex.names.size())).size();
    const std::size_t paldict = writedictionary(pal.names, 4, bytes(4 * pal.names.size())).size();
    const std::size_t texat = 4 + matdict, palat = texat + texdict, listsat = palat + paldict;

    bytes lists, texentries, palentries;
    for (auto [l, entries] : {std::pair{&tex, &texentries}, std::pair{&pal, &palentries}})
        for (const std::vector<std::uint8_t>& mats : l->materials) {
            put16(*entries, listsat + lists.size());
            put8(*entries, mats.size());
            put8(*entries, 0);
            lists.insert(lists.end(), mats.begin(), mats.end());
        }
    padto(lists, 4);
    bytes records, matentries;
    for (const scenematerial& m : materials) {
        put32(matentries, listsat + lists.size() + records.size());
        const bytes r = record(m);
        records.insert(records.end(), r.begin(), r.end());
    }

    bytes out;
    put16(out, texat);
    put16(out, palat);
    for (const bytes& part :
         {writedictionary(matnames, 4, matentries), writedictionary(tex.names, 4, texentries),
          writedictionary(pal.names, 4, palentries), lists, records})
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace tavrik::ds
