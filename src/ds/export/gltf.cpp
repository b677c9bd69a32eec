// The document's assembly: images, nodes, materials and meshes of each chosen model, the
// scenes, the buffer, and the .glb container or the .gltf file with its files.
#include "ds/export/gltf.h"

#include <algorithm>

#include "core/writepng.h"
#include "ds/export/animations.h"
#include "ds/export/extras.h"
#include "ds/export/materialanims.h"
#include "ds/export/materials.h"
#include "ds/export/meshes.h"
#include "ds/export/names.h"
#include "ds/export/nodes.h"
#include "ds/export/visibility.h"

namespace tavrik::ds
{

namespace
{

// The pointers lead into s.models, so the scene must outlive them. A model is matched by its own
// `index` and not by its place in the list; with no match the result is empty, which makegltf
// turns into its error.
std::vector<const scenemodel*> chosen(const scene& s, const gltfoptions& o)
{
    std::vector<const scenemodel*> out;
    for (const scenemodel& m : s.models)
        if (o.model < 0 || m.index == o.model) out.push_back(&m);
    return out;
}

// Members equal to glTF's defaults are left out. The export scale is applied here to the
// translation alone, as rotation and scale have no length in them.
json nodejson(const gltfnode& n, float scale)
{
    json out;
    out["name"] = n.name;
    if (!n.children.empty()) out["children"] = n.children;
    const trs& t = n.transform;
    if (t.translation != glm::dvec3(0.0)) {
        const glm::dvec3 v = t.translation * double(scale);
        out["translation"] = {float(v.x), float(v.y), float(v.z)};
    }
    const glm::quat q(t.rotation);
    // The constructor takes w first, so this compares with the identity; glTF wants x, y, z, w,
    // hence the other order in the output.
    if (q != glm::quat(1, 0, 0, 0)) out["rotation"] = {q.x, q.y, q.z, q.w};
    if (t.scale != glm::dvec3(1.0))
        out["scale"] = {float(t.scale.x), float(t.scale.y), float(t.scale.z)};
    if (n.mesh >= 0) out["mesh"] = n.mesh;
    if (n.skin >= 0) out["skin"] = n.skin;
    if (!n.extras.is_null()) out["extras"][extras::key] = n.extras;
    return out;
}

// The parts of a buffer one after another, each padded with zeros to a multiple of 4.
std::vector<std::uint8_t> joined(const std::vector<std::vector<std::uint8_t>>& parts)
{
    std::vector<std::uint8_t> out;
    for (const std::vector<std::uint8_t>& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
        // Rounds up to the next multiple of 4: 5 bytes become 8, and 8 stay 8.
        out.resize((out.size() + 3) / 4 * 4);
    }
    return out;
}

// The length of what joined() gives, without making it: parts of 5 and 8 bytes count 8 + 8 = 16.
// Its rounding must stay the same as there, because the .glb headers state this length before the
// bytes are written.
std::size_t buffersize(const std::vector<std::vector<std::uint8_t>>& parts)
{
    std::size_t size = 0;
    for (const std::vector<std::uint8_t>& p : parts)
        size += (p.size() + 3) / 4 * 4;
    return size;
}

// Least significant byte first, whatever the host's own order, as .glb files need.
void put32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

} // namespace

// The result has one place per scene texture, used or not, so that a material's texture number
// indexes it directly. Textures that the chosen models don't use stay empty without a warning.
pngset encodetextures(const scene& s, const gltfoptions& o, std::vector<std::string>& warnings)
{
    pngset out(s.textures.size());
    std::vector<bool> done(s.textures.size());
    for (const scenemodel* m : chosen(s, o))
        for (const scenematerial& mat : m->materials) {
            if (mat.texture < 0) continue;
            const std::size_t t = static_cast<std::size_t>(mat.texture);
            if (done[t]) continue;
            // Marked before the encoding, so that a texture that fails warns once, however many
            // materials share it.
            done[t] = true;
            std::string error;
            if (!writepngbytes(s.textures[t].img, out[t], error)) {
                // Half-written bytes must go: makegltf tells a texture without a PNG by its being
                // empty.
                out[t].clear();
                warnings.push_back("texture '" + s.textures[t].texname + "': " + error);
            }
        }
    return out;
}

namespace
{

// What one chosen model's animations make of it before its nodes and materials are added.
struct modelplan {
    const scenemodel* m = nullptr;
    std::size_t k = 0; // its index in the scene
    visplan vis;
    materialplan mats;
    std::vector<int> atlases; // the glTF image of each atlas of `mats`
};

// The PNG of every atlas of the plan; false, with the first reason, when one cannot be encoded.
bool encodeatlases(const scene& s, const materialplan& p,
                   std::vector<std::vector<std::uint8_t>>& pngs, std::string& why)
{
    for (const atlasplan& a : p.atlases) {
        // One PNG is added per atlas in the plan's order; planmodels pairs the two lists by index.
        pngs.emplace_back();
        if (!writepngbytes(drawatlas(a, s.textures), pngs.back(), why)) return false;
    }
    return true;
}

// An atlas image of the document: materials that show the same textures the same way share it.
struct atlasimage {
    atlasplan atlas;
    std::string name; // "MATERIAL (patterns)"
    std::vector<std::uint8_t> png;
};

// The visibility and material plans of the chosen models, their atlases added to `images`.
std::vector<modelplan> planmodels(const scene& s, const std::vector<const scenemodel*>& models,
                                  const std::vector<modelanims>& anims, alphazero alpha0,
                                  std::vector<atlasimage>& images)
{
    const modelanims none;
    std::vector<modelplan> plans;
    for (const scenemodel* m : models) {
        modelplan p;
        p.m = m;
        // `models` may be a part of the scene's, while `anims` goes by place in the scene: if only
        // the third model is chosen, it still needs anims[2]. The subtraction holds because m
        // points into s.models.
        p.k = static_cast<std::size_t>(m - s.models.data());
        const modelanims& a = p.k < anims.size() ? anims[p.k] : none;
        p.vis = planvisibility(*m, a);
        p.mats = planmaterials(s, *m, a, p.vis.exported, alpha0);
        std::vector<std::vector<std::uint8_t>> pngs;
        std::string why;
        if (!encodeatlases(s, p.mats, pngs, why)) {
            // the patterns are left out, the rest of the material animations kept
            modelanims unpatterned = a;
            // Patterns and their images are parallel lists, so both are emptied together.
            unpatterned.patterns.clear();
            unpatterned.patternimages.clear();
            // The plan is made anew and not trimmed, since atlases, transforms and channels all
            // depend on the patterns. Without patterns it has no atlases, so the loop below reads
            // nothing of the incomplete `pngs`.
            p.mats = planmaterials(s, *m, unpatterned, p.vis.exported, alpha0);
            // Added after the new plan is in place, as the assignment replaces the old list of
            // things left out.
            p.mats.leftout.insert(p.mats.leftout.begin(),
                                  "the texture patterns (their atlas: " + why + ")");
        }
        for (std::size_t i = 0; i < p.mats.atlases.size(); ++i) {
            const atlasplan& a = p.mats.atlases[i];
            auto same = std::find_if(images.begin(), images.end(),
                                     [&](const atlasimage& image) { return image.atlas == a; });
            // When no equal atlas is found, `same` is the end, and its distance is the place that
            // the push_back below fills: with two images there already, 2. It is taken before the
            // push, which may invalidate the iterator.
            p.atlases.push_back(static_cast<int>(same - images.begin()));
            if (same != images.end()) continue;
            std::string name;
            // planmaterials gives each atlas to a single material, so at most one name matches.
            for (std::size_t k = 0; k < m->materials.size(); ++k)
                if (p.mats.of[k].atlas == static_cast<int>(i)) name = m->materials[k].name;
            images.push_back({a, name + " (patterns)", std::move(pngs[i])});
        }
        plans.push_back(std::move(p));
    }
    return plans;
}

} // namespace

// Plans come first, then the image numbers, then each model's nodes, materials, meshes and
// animations, and at last the image bytes and the JSON. Every step refers by index to what earlier
// ones added, so their order matters. `pngs` goes by scene texture, as encodetextures returns it.
core::result<gltfdocument> makegltf(const scene& s, const pngset& pngs, const gltfoptions& o,
                                    gltfform form, const std::string& base,
                                    const std::vector<modelanims>& anims)
{
    const std::vector<const scenemodel*> models = chosen(s, o);
    if (models.empty()) {
        return core::failure("it has no model " + std::to_string(o.model));
    }
    gltfbuild b;
    b.scale = o.scale;
    gltfdocument d;
    std::vector<atlasimage> atlases; // the images after the textures'
    std::vector<modelplan> plans = planmodels(s, models, anims, o.alpha0, atlases);

    // the images, each once, in the order the materials first use them, then the atlases; a
    // patterned material's own texture too, which no glTF texture shows, so that an import
    // finds it by its extras
    std::vector<int> imageof(s.textures.size(), -1);
    // The way back from imageof: if textures 5 and 2 are first used in that order, imageof[5] is
    // 0, imageof[2] is 1 and `used` is {5, 2}.
    std::vector<std::size_t> used;
    for (const modelplan& p : plans)
        for (std::size_t k = 0; k < p.m->materials.size(); ++k) {
            const scenematerial& mat = p.m->materials[k];
            if (mat.texture < 0) continue;
            const std::size_t t = static_cast<std::size_t>(mat.texture);
            // Skips a texture already numbered and one without a PNG; the latter keeps -1 in
            // imageof, which is what addmaterials then sees.
            if (imageof[t] >= 0 || t >= pngs.size() || pngs[t].empty()) continue;
            imageof[t] = static_cast<int>(used.size());
            used.push_back(t);
            json image;
            image["name"] = utf8name(s.textures[t].texname);
            image["extras"][extras::key] = extras::image(s.textures[t]);
            b.images.push_back(std::move(image));
        }
    // planmodels numbered the atlases from 0, but they follow the textures' images: with three of
    // those, atlas 0 becomes image 3. This must be done before addmaterials takes the numbers.
    for (modelplan& p : plans)
        for (int& image : p.atlases)
            image += static_cast<int>(used.size());
    for (const atlasimage& a : atlases) {
        json image;
        image["name"] = utf8name(a.name);
        b.images.push_back(std::move(image));
    }

    json scenes = json::array();
    for (const modelplan& p : plans) {
        const scenemodel* m = p.m;
        // Models past the end of `anims` play nothing; an empty `anims` is thus a still export.
        const std::vector<playedanim> played =
            p.k < anims.size() ? playanims(s, *m, anims[p.k]) : std::vector<playedanim>{};
        // The node map is needed by the meshes and the animations, and the material set by both
        // too. addmeshes gets `roots` and `hiders` to fill before addanimations uses the hiders
        // and the scene lists its roots.
        const nodemap map = mapnodes(b, *m, posesof(played));
        const materialset mats = addmaterials(b, s, *m, imageof, p.vis.exported, p.mats, p.atlases);
        std::vector<int> roots{map.root};
        hidenodes hiders;
        d.meshes += addmeshes(b, *m, map, mats, p.vis, roots, hiders);
        d.animations += addanimations(b, *m, map, played, p.vis, hiders, p.mats, mats);
        json sc;
        sc["name"] = utf8name(m->name);
        sc["nodes"] = roots;
        sc["extras"][extras::key] = extras::model(*m);
        scenes.push_back(std::move(sc));
        if (p.mats.leftout.empty()) continue;
        std::string line = "model " + std::to_string(m->index) + " '" + m->name + "': ";
        for (std::size_t i = 0; i < p.mats.leftout.size(); ++i)
            line += (i ? ", " : "") + p.mats.leftout[i];
        d.leftout.push_back(std::move(line));
    }

    placeviews(b);
    d.textures = static_cast<int>(b.images.size());
    for (std::size_t i = 0; i < b.images.size(); ++i) {
        // b.images holds the used textures and then the atlases, so i is an index into `used`
        // below used.size() and, less that size, into `atlases` from there on.
        const bool atlas = i >= used.size();
        const std::vector<std::uint8_t>& png = atlas ? atlases[i - used.size()].png : pngs[used[i]];
        json& image = b.images[i];
        if (form == gltfform::binary) {
            image["mimeType"] = "image/png";
            image["bufferView"] = addview(b, png);
        } else {
            const std::string& what =
                atlas ? atlases[i - used.size()].name : s.textures[used[i]].texname;
            // The image's number keeps two files apart when their textures have the same name:
            // BASE_0_a.png and BASE_1_a.png.
            const std::string name =
                base + "_" + std::to_string(i) + "_" + safefilename(what) + ".png";
            image["uri"] = urireference(name);
            d.files.push_back({name, png});
        }
    }

    json doc;
    doc["asset"] = {{"generator", "tavrik-gltf"}, {"version", "2.0"}};
    if (!b.extensions.empty()) doc["extensionsUsed"] = b.extensions;
    doc["scene"] = 0;
    doc["scenes"] = std::move(scenes);
    json nodes = json::array();
    // The nodes become JSON only now, when all models have been added and their children, meshes
    // and skins are set.
    for (const gltfnode& n : b.nodes)
        nodes.push_back(nodejson(n, b.scale));
    doc["nodes"] = std::move(nodes);
    const std::pair<const char*, json*> arrays[] = {
        {"meshes", &b.meshes},          {"skins", &b.skins},
        {"materials", &b.materials},    {"textures", &b.textures},
        {"samplers", &b.samplers},      {"images", &b.images},
        {"animations", &b.animations},  {"accessors", &b.accessors},
        {"bufferViews", &b.bufferviews}};
    // glTF allows no empty arrays at its top level, so an empty list gets no key. The others are
    // moved out of `b`, which must not be asked for them afterwards.
    for (const auto& [key, list] : arrays)
        if (!list->empty()) doc[key] = std::move(*list);
    if (b.size) {
        json buffer;
        // Rounded up as joined() pads the last part: 10 bytes are declared as 12.
        buffer["byteLength"] = (b.size + 3) / 4 * 4;
        // Only the .gltf form names a file for its buffer. In a .glb file a first buffer without a
        // uri means the BIN chunk.
        if (form == gltfform::separate) {
            buffer["uri"] = urireference(base + ".bin");
            d.files.insert(d.files.begin(), gltffile{base + ".bin", joined(b.parts)});
        }
        doc["buffers"] = json::array({std::move(buffer)});
    }
    // One space of indent for the .gltf text, a single line for the .glb. dump throws on strings
    // that are not valid UTF-8, so names must have gone through utf8name or the like before this
    // point.
    d.json = doc.dump(form == gltfform::separate ? 1 : -1);
    // The parts stay apart, so that writegltf can write them without a joined copy. The other form
    // leaves this empty, its bytes being in d.files already.
    if (form == gltfform::binary) d.buffer = std::move(b.parts);
    d.models = static_cast<int>(models.size());
    return d;
}

namespace
{

// The .glb container around the document: its header and the JSON chunk's header; the BIN
// chunk's header goes before the buffer. Each chunk is padded to 4 bytes, the JSON with
// spaces and the buffer with zeros.
struct glblayout {
    // Members are initialised in the order declared here, and total reads text and bin, so it must
    // stay last. JSON of 10 bytes with one part of 5 gives text 12, bin 8 and total 12 + 8 + 12 +
    // 8 + 8 = 48; with no buffer, the BIN chunk's header is not counted either.
    std::size_t text, bin, total;
    explicit glblayout(const gltfdocument& d)
        : text((d.json.size() + 3) / 4 * 4), bin(buffersize(d.buffer)),
          total(12 + 8 + text + (bin ? 8 + bin : 0))
    {
    }
    // Always 20 bytes: magic, version and total length, then the JSON chunk's length and type.
    // glbbytes relies on that 20.
    std::vector<std::uint8_t> head() const
    {
        std::vector<std::uint8_t> out;
        put32(out, 0x46546C67); // "glTF"
        put32(out, 2);
        put32(out, static_cast<std::uint32_t>(total));
        put32(out, static_cast<std::uint32_t>(text));
        put32(out, 0x4E4F534A); // "JSON"
        return out;
    }
    std::vector<std::uint8_t> binhead() const
    {
        std::vector<std::uint8_t> out;
        put32(out, static_cast<std::uint32_t>(bin));
        put32(out, 0x004E4942); // "BIN"
        return out;
    }
};

} // namespace

// Entries are joined by "; " because the items inside one are already joined by ", ".
std::string leftoutline(const gltfdocument& d)
{
    if (d.leftout.empty()) return "";
    std::string line = "left out of its animations, as glTF cannot carry them: ";
    for (std::size_t i = 0; i < d.leftout.size(); ++i)
        line += (i ? "; " : "") + d.leftout[i];
    return line;
}

// The same bytes as the binary form of writegltf puts in its file, but built in memory. The
// document must have been made as binary, since a separate one keeps its buffer in `files`.
std::vector<std::uint8_t> glbbytes(const gltfdocument& d)
{
    const glblayout l(d);
    std::vector<std::uint8_t> out = l.head();
    out.reserve(l.total);
    out.insert(out.end(), d.json.begin(), d.json.end());
    // The first 20 bytes are the head, so this adds just the spaces that fill the JSON chunk: 10
    // bytes of JSON end at 30 and the size becomes 32.
    out.resize(20 + l.text, ' ');
    if (l.bin) {
        const std::vector<std::uint8_t> head = l.binhead(), bin = joined(d.buffer);
        out.insert(out.end(), head.begin(), head.end());
        out.insert(out.end(), bin.begin(), bin.end());
    }
    return out;
}

// `form` must be the one the document was made with, as it decides whether `files` or `buffer`
// holds the binary data. The .gltf form hands everything to writewhole; the .glb form writes piece
// by piece, so that the buffer is not held in memory twice.
core::result<void> writegltf(const gltfdocument& d, const core::outpath& where, gltfform form,
                             const core::inputfiles* inputs)
{
    auto failed = [](core::diagnostic why) {
        return core::failure("cannot write " + why.path + ": " + why.text);
    };
    if (form == gltfform::separate) {
        std::vector<core::besidefile> beside;
        for (const gltffile& f : d.files)
            beside.push_back({f.name, f.bytes});
        core::result<void> w = core::writewhole(
            where, std::span(reinterpret_cast<const std::uint8_t*>(d.json.data()), d.json.size()),
            beside, inputs);
        return w ? w : failed(w.error());
    }
    const glblayout l(d);
    core::wholefile out;
    auto put = [&](const void* data, std::size_t size) {
        return out.write(std::span(static_cast<const std::uint8_t*>(data), size));
    };
    const std::vector<std::uint8_t> head = l.head(), binhead = l.binhead();
    const char spaces[3] = {' ', ' ', ' '}, zeros[3] = {};
    // The chain stops at the first step that fails, and commit is reached only after all have
    // succeeded. The JSON needs at most three spaces, as l.text is its size rounded up to a
    // multiple of 4.
    bool ok = out.open(where, inputs) && put(head.data(), head.size()) &&
              put(d.json.data(), d.json.size()) && put(spaces, l.text - d.json.size());
    if (ok && l.bin) {
        ok = put(binhead.data(), binhead.size());
        // The padding must agree with buffersize, whose sum the headers already carry. A part of 6
        // bytes gets (4 - 2) % 4 = 2 zeros; the outer % 4 turns the 4 of a full part into 0.
        for (std::size_t k = 0; ok && k < d.buffer.size(); ++k)
            ok = put(d.buffer[k].data(), d.buffer[k].size()) &&
                 put(zeros, (4 - d.buffer[k].size() % 4) % 4);
    }
    if (ok && out.commit()) return {};
    // The writer's error is text alone; the path is set here because `failed` puts it in the
    // message.
    core::diagnostic why = core::failure(out.error);
    why.path = core::pathof(where);
    return failed(why);
}

// Passes no inputs, so there is nothing for the write to be checked against.
core::result<void> writegltf(const gltfdocument& d, const std::string& path, gltfform form)
{
    return writegltf(d, core::named(path), form);
}

} // namespace tavrik::ds
