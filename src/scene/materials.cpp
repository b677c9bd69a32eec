// Texture and palette lookup by name, decoding by the texel decoder, and each image's alpha.
#include "scene/materials.h"

#include <algorithm>
#include <new>

namespace
{

// Gives each material the index of a decoded image, matching textures and palettes by name.
// bindmaterials looks up both names, reuses the image if that pair was decoded before, and
// otherwise decodes it and classes its alpha. The table is only read, so many materials can share
// an entry. A material whose texture is not found or not decoded keeps the texture index it came
// with.
int findtexture(const texturetable& t, const std::string& name)
{
    for (int i = 0; i < t.texnum && i < static_cast<int>(t.entries.size()); ++i)
        if (t.entries[static_cast<std::size_t>(i)].texname == name) return i;
    return -1;
}

int findpalette(const texturetable& t, const std::string& name)
{
    // Entries can outnumber palettes: with 5 textures and 3 palettes, only entries 0 to 2 are
    // searched.
    for (int i = 0; i < t.palnum && i < static_cast<int>(t.entries.size()); ++i)
        if (t.entries[static_cast<std::size_t>(i)].palname == name) return i;
    return -1;
}

alphakind alphaof(const image& img)
{
    alphakind kind = alphakind::opaque;
    for (const rgba& t : img.texels) {
        // One partly transparent texel settles it, whereas a clear one only makes the image a
        // cutout until the scan ends.
        if (t.a != 0 && t.a != 255) return alphakind::translucent;
        if (t.a == 0) kind = alphakind::cutout;
    }
    return kind;
}

// The decoded image of texture `tex` with palette `pal` (-1: none), not mirrored.
std::optional<scenetexture> decode(const texturetable& t, int tex, int pal)
{
    const matinfo& e = t.entries[static_cast<std::size_t>(tex)];
    if (e.format == 0) return std::nullopt;
    // A fresh record, since texture and palette may come from different entries; `repeat` is not
    // copied, which keeps the mirroring out.
    matinfo m;
    m.format = e.format;
    m.color0 = e.color0;
    m.width = e.width;
    m.height = e.height;
    m.texdata = e.texdata;
    m.spdata = e.spdata;
    if (pal >= 0) m.paldata = t.entries[static_cast<std::size_t>(pal)].paldata;
    scenetexture out;
    out.texname = e.texname;
    out.palname = pal >= 0 ? t.entries[static_cast<std::size_t>(pal)].palname : "";
    out.format = e.format;
    try {
        out.img = decodematerial(m);
    } catch (const std::bad_alloc&) {
        // The size comes from file data; an image too big for memory costs the material its
        // texture, not the whole load.
        return std::nullopt;
    }
    out.alpha = alphaof(out.img);
    return out;
}

} // namespace

std::vector<scenetexture> bindmaterials(std::vector<scenemodel>& models, const texturetable& table)
{
    struct key {
        int tex, pal;
        bool operator==(const key&) const = default;
    };
    std::vector<scenetexture> images;
    // Runs parallel to `images`: both grow together and only after a successful decode, so a
    // position found here is the image's index.
    std::vector<key> keys; // the texture and palette of each image
    for (scenemodel& m : models)
        for (scenematerial& mat : m.materials) {
            const int tex = mat.texname.empty() ? -1 : findtexture(table, mat.texname);
            if (tex < 0) continue;
            const bool direct = table.entries[static_cast<std::size_t>(tex)].format == 7;
            // Direct colour ignores the palette, so texture 2 named with two different palettes
            // gives the key {2, -1} twice and is decoded once.
            const key k{tex, direct || mat.palname.empty() ? -1 : findpalette(table, mat.palname)};
            auto at = std::find(keys.begin(), keys.end(), k);
            if (at != keys.end()) {
                mat.texture = static_cast<int>(at - keys.begin());
                continue;
            }
            std::optional<scenetexture> img = decode(table, k.tex, k.pal);
            if (!img) continue;
            mat.texture = static_cast<int>(images.size());
            images.push_back(std::move(*img));
            keys.push_back(k);
        }
    return images;
}
