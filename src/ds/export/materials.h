// A model's materials as glTF materials, with their textures and samplers; called by
// makegltf before the meshes, which follow what it decides for each material.
#pragma once

#include <vector>

#include "ds/export/build.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// How the polygons of one material are written.
struct materialuse {
    int index = -1;        // the glTF material; -1: none (polygons drawn before any material)
    bool textured = false; // TEXCOORD_0
    bool colours = false;  // COLOR_0: the vertex colours, which the DS multiplies the texels by
    bool flip = false;     // only back faces are drawn: the triangles are turned over
};

struct materialset {
    std::vector<materialuse> of; // one per scene material
    materialuse none;            // for polygons without a material
    const materialuse& use(int material) const
    {
        return material >= 0 ? of[static_cast<std::size_t>(material)] : none;
    }
};

// Adds the materials of `m`, as the polygons of it that are `exported` use them; `images` gives
// the glTF image of each scene texture (-1: none).
materialset addmaterials(gltfbuild& b, const scene& s, const scenemodel& m,
                         const std::vector<int>& images, const std::vector<bool>& exported);

} // namespace tavrik::ds
