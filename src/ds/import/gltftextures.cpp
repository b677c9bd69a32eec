// readtextures: each image decoded and checked, its names from the extras, the image or its
// file; encodeall: the shared palettes encoded together, the others one by one.
#include "ds/import/gltftextures.h"

#include <filesystem>

#include "ds/import/gltfnodes.h"
#include "ds/import/gltfread.h"
#include "ds/import/namer.h"
#include "ds/import/resize.h"
#include "ds/import/texformat.h"

namespace tavrik::ds
{

namespace
{

std::string side(int w, int h)
{
    return std::to_string(w) + "x" + std::to_string(h);
}

// The image's name: its own, else its file's without the extension.
std::string nameof(const tinygltf::Image& img)
{
    // The glTF name wins. A data: URI holds the picture itself and so names no file, and it yields
    // an empty name here. A path such as "tex/wall.png" yields "wall".
    if (!img.name.empty()) return img.name;
    if (img.uri.empty() || img.uri.starts_with("data:")) return "";
    return std::filesystem::path(img.uri).stem().string();
}

} // namespace

// Textures come out in the order their images first appear in `images`, and the first picture that
// fails ends the whole read. The names are settled here, before any encoding, so that a caller can
// bind materials to them even when no texture is encoded.
core::result<gltftextures> readtextures(const tinygltf::Model& g, const std::vector<int>& images,
                                        bool resize, std::vector<core::diagnostic>& notes)
{
    gltftextures out;
    namer names{"texture", notes};
    for (int index : images) {
        // The caller lists an image once for each polygon that shows it, so repeats are normal and
        // must not decode or name it again.
        if (out.of.count(index)) continue;
        const tinygltf::Image& img = g.images[std::size_t(index)];
        gltftexture t;
        t.image = index;
        t.label =
            "image " + std::to_string(index) + (img.name.empty() ? "" : " '" + img.name + "'");
        core::result<core::image> picture = readimage(g, index);
        if (!picture) return picture.error();
        t.source.img = std::move(*picture);
        core::image& p = t.source.img;
        if (!texelside(p.width) || !texelside(p.height)) {
            if (!resize)
                return core::failure(t.label + ": " + side(p.width, p.height) +
                                     " pixels: a texture's width and height are powers of two "
                                     "from 8 to 1024 (--resize makes them so)");
            // `p` refers to the picture inside `t`, so the old size has to be written down before
            // the next line replaces it. Each side is chosen separately, so the proportions may
            // change.
            t.resized = ", resized from " + side(p.width, p.height);
            p = resizeimage(p, textureside(p.width), textureside(p.height));
        }
        const nlohmann::json e = tavrikextras(img.extras_json_string);
        std::string name = dsname(nameof(img)), palette;
        if (e.is_object()) {
            if (e.contains("texture") && e["texture"].is_string())
                name = dsname(e["texture"].get<std::string>());
            if (e.contains("palette") && e["palette"].is_string())
                palette = dsname(e["palette"].get<std::string>());
            if (e.contains("format") && e["format"].is_number_integer()) {
                const int f = e["format"].get<int>();
                // Any other number leaves the format unset, the same as having no extras.
                if (f >= 1 && f <= 7) t.format = texformat(f);
            }
        }
        t.source.name = names(name, out.textures.size());
        // The palette name is not made unique here: two textures whose extras both say "P" must
        // still compare equal when encodeall groups them. The fallback is the texture's final
        // name, which is why it comes after the namer.
        t.palette = palette.empty() ? t.source.name : palette;
        // The index is taken before the push: the first texture gets 0.
        out.of[index] = out.textures.size();
        out.textures.push_back(std::move(t));
    }
    return out;
}

// Works in groups: each group is encoded by itself, its palettes are appended to the common list,
// and its textures go back to the positions they had in `t`. Callers rely on that order to match
// result i with source i.
textureset encodeall(const gltftextures& t, const encodeoptions& o,
                     std::vector<core::diagnostic>& notes)
{
    // textures of one palette name and format encode together, sharing it
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < t.textures.size(); ++i) {
        bool joined = false;
        for (std::vector<std::size_t>& grp : groups) {
            const gltftexture& first = t.textures[grp[0]];
            // Only textures with a format from the extras, other than direct, can share. With
            // palette P throughout and formats 3, 4, 3, the groups are {0, 2} and {1}; a texture
            // without a format stays alone.
            if (first.palette == t.textures[i].palette && first.format == t.textures[i].format &&
                first.format && *first.format != texformat::direct) {
                grp.push_back(i);
                joined = true;
                break;
            }
        }
        if (!joined) groups.push_back({i});
    }
    // Sized beforehand because groups fill it out of order: group {0, 2} writes slots 0 and 2
    // before {1} writes slot 1.
    std::vector<encodedtexture> encoded(t.textures.size());
    textureset out;
    namer palettes{"palette", notes};
    for (const std::vector<std::size_t>& grp : groups) {
        std::vector<sourceimage> sources;
        for (std::size_t i : grp)
            sources.push_back(t.textures[i].source);
        encodeoptions each = o;
        each.format = t.textures[grp[0]].format ? t.textures[grp[0]].format : o.format;
        each.palette = grp.size() > 1 ? t.textures[grp[0]].palette : "";
        textureset set = encodetextures(sources, each);
        for (palentry& p : set.palettes) {
            p.name =
                palettes(grp.size() > 1 ? p.name : t.textures[grp[0]].palette, out.palettes.size());
            out.palettes.push_back(std::move(p));
        }
        // The number of palettes that earlier groups left. The encoder counts from 0 within its
        // group, so with two palettes already listed its palette 0 becomes 2. A negative index
        // means no palette and stays as it is.
        const std::ptrdiff_t base = std::ptrdiff_t(out.palettes.size() - set.palettes.size());
        for (std::size_t k = 0; k < grp.size(); ++k) {
            encodedtexture& e = set.textures[k];
            if (e.palette >= 0) e.palette += base;
            encoded[grp[k]] = std::move(e);
        }
    }
    out.textures = std::move(encoded);
    return out;
}

} // namespace tavrik::ds
