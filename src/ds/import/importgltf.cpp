// importgltf: the document read, each scene's nodes and geometry, the images its materials show
// encoded once for the file, the models written with the texture block beside them.
#include "ds/import/importgltf.h"

#include <algorithm>

#include "ds/import/gltfanims.h"
#include "ds/import/gltfmodel.h"
#include "ds/import/gltfread.h"
#include "ds/import/gltftextures.h"
#include "ds/import/writemdl0.h"
#include "ds/import/writetex0.h"

namespace tavrik::ds
{

namespace
{

constexpr int vertexmemory = 6144, polygonmemory = 2048; // what the DS draws in a frame

} // namespace

// Reads all scenes before building any model, since the materials need the bindings of the images,
// and those are gathered over the whole file. Any error ends the import with no partial result;
// lesser matters go to `out.notes`.
core::result<importedfile> importgltf(std::span<const std::uint8_t> bytes, bool binary,
                                      const std::string& folder, const importoptions& o)
{
    importedfile out;
    core::result<tinygltf::Model> read = readgltf(bytes, binary, folder, &out.read);
    if (!read) return read.error();
    const tinygltf::Model& g = *read;
    std::vector<int> scenes;
    for (std::size_t i = 0; i < g.scenes.size(); ++i)
        scenes.push_back(int(i));
    // -1 stands for a document without scenes, so the loop below still makes one model.
    if (scenes.empty()) scenes.push_back(-1);

    std::vector<scenenodes> nodes;
    std::vector<pendinggeometry> geometry;
    std::vector<int> images;
    for (int sc : scenes) {
        // With several scenes the index keeps the fallbacks apart: a name "map" gives "map_0" and
        // "map_1". A single scene gets the plain name.
        const std::string fallback = scenes.size() > 1 ? o.name + "_" + std::to_string(sc) : o.name;
        core::result<scenenodes> n = readnodes(g, sc, fallback);
        if (!n) return n.error();
        core::result<pendinggeometry> geo = readgeometry(g, *n);
        if (!geo) return core::failure("model '" + n->name + "': " + geo.error().text);
        // The notes are copied out here because `n` and `geo` are moved away at the end of the
        // pass.
        out.notes.insert(out.notes.end(), n->notes.begin(), n->notes.end());
        out.notes.insert(out.notes.end(), geo->notes.begin(), geo->notes.end());
        // Only images that a polygon's material shows are collected, so unused ones are never
        // decoded. Repeats are left in, as readtextures skips them.
        for (const pendingpolygon& p : geo->polygons)
            if (const int image = sourceof(g, p.material).image; image >= 0)
                images.push_back(image);
        nodes.push_back(std::move(*n));
        geometry.push_back(std::move(*geo));
    }

    // Runs even when no texture block is wanted, because the bindings need each picture's name and
    // size. A picture of the wrong size is therefore an error in that case too, unless `resize` is
    // set.
    core::result<gltftextures> textures = readtextures(g, images, o.resize, out.notes);
    if (!textures) return textures.error();
    std::map<int, imagebinding> bindings;
    std::vector<texentry> entries;
    std::vector<palentry> palettes;
    if (o.textures) {
        encodeoptions e;
        e.dither = o.dither;
        e.q = o.q;
        const textureset set = encodeall(*textures, e, out.notes);
        for (std::size_t i = 0; i < set.textures.size(); ++i) {
            const encodedtexture& t = set.textures[i];
            // Index i means the same texture in both lists because encodeall keeps the order.
            const gltftexture& from = textures->textures[i];
            bindings[from.image] = {t.tex.name,
                                    t.palette >= 0 ? set.palettes[std::size_t(t.palette)].name : "",
                                    t.tex.width, t.tex.height};
            out.textures.push_back({from.label, t, from.resized});
            entries.push_back(t.tex);
        }
        palettes = set.palettes;
        out.palettes = int(palettes.size());
    } else {
        // Nothing is encoded, so the binding comes from the decoded picture and its names. A
        // texture with no format given keeps its palette name; only one marked direct has none.
        for (const gltftexture& t : textures->textures)
            bindings[t.image] = {t.source.name, t.format == texformat::direct ? "" : t.palette,
                                 t.source.img.width, t.source.img.height};
    }

    std::vector<modelrecord> models;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        // `nodes` and `geometry` were filled in the same pass, so entry k of both belongs to the
        // same model.
        core::result<modelrecord> m = buildmodel(g, nodes[k], geometry[k], bindings, out.notes);
        if (!m) return core::failure("model '" + nodes[k].name + "': " + m.error().text);
        models.push_back(std::move(*m));
    }
    std::vector<counts> drawn;
    core::result<std::vector<std::uint8_t>> mdl0 = writemdl0(models, &drawn);
    if (!mdl0) return mdl0.error();
    std::vector<std::vector<std::uint8_t>> blocks{std::move(*mdl0)};
    // A file whose materials show no image gets the model block alone, even with textures asked
    // for.
    if (o.textures && !entries.empty()) {
        core::result<std::vector<std::uint8_t>> tex0 = writetex0(entries, palettes);
        if (!tex0) return tex0.error();
        blocks.push_back(std::move(*tex0));
    }
    out.model = writeblockfile("BMD0", 2, blocks);

    std::vector<jointrecord> anims;
    for (std::size_t k = 0; o.anims && k < nodes.size(); ++k) {
        core::result<std::vector<jointrecord>> a = readanims(g, nodes[k], out.notes);
        if (!a) return core::failure("model '" + nodes[k].name + "': " + a.error().text);
        for (jointrecord& j : *a) {
            // Checked against the animations of earlier models as well as this one's, since all of
            // them go into a single file.
            if (std::any_of(anims.begin(), anims.end(),
                            [&](const jointrecord& other) { return other.name == j.name; }))
                continue; // one name, one animation: the first model's
            anims.push_back(std::move(j));
        }
    }
    // channels of materials (tinygltf drops them, as they name no node)
    const std::vector<std::string>& used = g.extensionsUsed;
    // This looks only at the extensions the document declares, not at its channels, so declaring
    // it is enough for the warning.
    if (o.anims && std::find(used.begin(), used.end(), "KHR_animation_pointer") != used.end())
        out.notes.push_back(core::warning(
            "the animations of materials (texture patterns, texture transforms, colours) are left "
            "out: the import makes joint animations only"));
    // With no animations `out.anim` stays unset and the count stays 0, which tells the caller that
    // there is no second file to write.
    if (!anims.empty()) {
        core::result<std::vector<std::uint8_t>> bca0 = writebca0(anims);
        if (!bca0) return bca0.error();
        out.anim = std::move(*bca0);
        out.animations = int(anims.size());
    }

    for (std::size_t k = 0; k < models.size(); ++k) {
        const modelrecord& m = models[k];
        // `posscale` is fixed point with 12 fraction bits, so 4096 is reported as 1.0 and 8192 as
        // 2.0.
        out.models.push_back({m.name, int(m.nodes.size()), int(m.materials.size()),
                              int(m.polygons.size()), drawn[k], float(m.posscale) / 4096.0f});
        // Each model is measured alone, and exceeding a limit only adds a note: 6144 vertices pass
        // silently, 6145 give the warning, and the model is written either way.
        if (drawn[k].vertices > vertexmemory || drawn[k].polygons > polygonmemory)
            out.notes.push_back(
                core::warning("model '" + m.name + "' draws " + std::to_string(drawn[k].vertices) +
                              " vertices and " + std::to_string(drawn[k].polygons) +
                              " polygons: the DS draws " + std::to_string(vertexmemory) + " and " +
                              std::to_string(polygonmemory) + " a frame, the others not at all"));
    }
    return out;
}

} // namespace tavrik::ds
