// A glTF document as a DS model file ("BMD0" with "MDL0" and "TEX0") and its joint animations
// as a "BCA0" file: tavrik-import's glTF path, its tests and the benchmark call it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "ds/import/encode.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

struct importoptions {
    bool textures = true; // a texture block; without it the materials still name their textures
    bool anims = true;    // the joint animations
    bool resize = false;  // pictures of other sizes made the nearest texture size
    bool dither = false;
    quality q = quality::best;
    std::string name; // the model's name where the document gives none
};

// What one model became, for the lines tavrik-import prints.
struct importedmodel {
    std::string name;
    int nodes = 0, materials = 0, polygons = 0;
    counts drawn; // as its header records them
    float posscale = 1;
};

struct importedtexture {
    std::string label;   // the glTF image it came from: "image 3 'NAME'"
    encodedtexture tex;  // its name, format and the exactness or PSNR
    std::string resized; // ", resized from WxH" when it was
};

struct importedfile {
    std::vector<std::uint8_t> model;               // the "BMD0" file
    std::optional<std::vector<std::uint8_t>> anim; // the "BCA0" file, when there are any
    std::vector<importedmodel> models;
    std::vector<importedtexture> textures;
    int palettes = 0;
    int animations = 0;                  // joint animations written
    std::vector<core::diagnostic> notes; // warnings: names cut, what is left out
    std::vector<std::string> read;       // the files beside a .gltf that it names and were read
};

// The file of the document's bytes (`binary`: a .glb; `folder`: where a .gltf's files lie). Each
// glTF scene is a model (a document without scenes: one of its top nodes). An error, with its
// figures, for what the DS cannot hold: more than 255 nodes, materials or polygons in a model,
// more matrices than the stack holds for one polygon, coordinates past the fixed-point range at
// every position scale, textures past the texture memory.
core::result<importedfile> importgltf(std::span<const std::uint8_t> bytes, bool binary,
                                      const std::string& folder, const importoptions& o);

} // namespace tavrik::ds
