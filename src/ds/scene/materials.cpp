// Texture and palette lookup by name, decoding by the texel decoder, and each image's alpha.
#include "ds/scene/materials.h"

#include <algorithm>
#include <new>

namespace tavrik::ds
{

using core::decodetexels;
using core::image;
using core::matinfo;
using core::texturetable;

namespace
{

// One list of entries serves textures and palettes alike: entry i holds texture i and, separately,
// palette i. The search therefore stops at the texture count as well as at the end of the list.
// The first match wins.
int findtexture(const texturetable& t, const std::string& name)
{
    for (int i = 0; i < t.texnum && i < static_cast<int>(t.entries.size()); ++i)
        if (t.entries[static_cast<std::size_t>(i)].texname == name) return i;
    return -1;
}

// Searched on its own, so a texture of entry 0 may be shown with the palette of entry 5.
int findpalette(const texturetable& t, const std::string& name)
{
    for (int i = 0; i < t.palnum && i < static_cast<int>(t.entries.size()); ++i)
        if (t.entries[static_cast<std::size_t>(i)].palname == name) return i;
    return -1;
}

alphakind alphaof(const image& img, int format, bool color0)
{
    // 4-, 16- and 256-colour texels without colour-0 transparency take their colours from the
    // palette alone, and those are opaque
    if (format >= 2 && format <= 4 && !color0) return alphakind::opaque;
    // flags gathered without branches, a run of texels at a time; one partial alpha decides
    unsigned clear = 0, partial = 0;
    const std::size_t n = img.texels.size();
    for (std::size_t i = 0; i < n && !partial; i += 256)
        for (std::size_t j = i; j < std::min(n, i + 256); ++j) {
            const std::uint8_t a = img.texels[j].a;
            // `clear` may be incomplete when the outer loop stops early, which does no harm, since
            // a partial alpha outranks it below.
            clear |= a == 0;
            // True for 1 to 254 only: 0 wraps to 255 and 255 becomes 254, neither below 254, while
            // 254 becomes 253.
            partial |= static_cast<std::uint8_t>(a - 1) < 254;
        }
    return partial ? alphakind::translucent : clear ? alphakind::cutout : alphakind::opaque;
}

// The decoded image of texture `tex` with palette `pal` (-1: none), not mirrored.
std::optional<scenetexture> decode(const texturetable& t, int tex, int pal)
{
    const matinfo& e = t.entries[static_cast<std::size_t>(tex)];
    // Format 0 stands for no image, and imagefor turns the empty result into -1.
    if (e.format == 0) return std::nullopt;
    const matinfo* p = pal >= 0 ? &t.entries[static_cast<std::size_t>(pal)] : nullptr;
    scenetexture out;
    out.texname = e.texname;
    out.palname = p ? p->palname : "";
    out.format = e.format;
    try {
        out.img = decodetexels(
            {e.format, e.color0 != 0, e.width, e.height, e.texdata, e.spdata,
             p ? std::span<const core::rgba>(p->paldata) : std::span<const core::rgba>(),
             core::widening::replicate});
    } catch (const std::bad_alloc&) {
        // An image too large for the memory counts as one that cannot be decoded, so its material
        // goes without a texture and the load continues.
        return std::nullopt;
    }
    out.alpha = alphaof(out.img, e.format, e.color0 != 0);
    return out;
}

} // namespace

int imagefor(std::vector<scenetexture>& images, const texturetable& table,
             const std::string& texname, const std::string& palname)
{
    const int tex = texname.empty() ? -1 : findtexture(table, texname);
    if (tex < 0) return -1;
    // Format 7 needs no palette, so a palette name given with it is disregarded.
    const bool direct = table.entries[static_cast<std::size_t>(tex)].format == 7;
    const int pal = direct || palname.empty() ? -1 : findpalette(table, palname);
    // Images are matched by the palette really used, not the one asked for: two materials with the
    // same texture and different missing palettes share one image, stored under an empty palette
    // name.
    const std::string shown = pal >= 0 ? palname : "";
    for (std::size_t i = 0; i < images.size(); ++i)
        if (images[i].texname == texname && images[i].palname == shown) return static_cast<int>(i);
    std::optional<scenetexture> img = decode(table, tex, pal);
    if (!img) return -1;
    images.push_back(std::move(*img));
    return static_cast<int>(images.size() - 1);
}

std::vector<scenetexture> bindmaterials(std::vector<scenemodel>& models, const texturetable& table)
{
    // One list for all models, in order of first use, so an index holds across the whole scene.
    // Materials without an image get -1.
    std::vector<scenetexture> images;
    for (scenemodel& m : models)
        for (scenematerial& mat : m.materials)
            mat.texture = imagefor(images, table, mat.texname, mat.palname);
    return images;
}

} // namespace tavrik::ds
