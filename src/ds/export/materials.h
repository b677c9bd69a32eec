// A model's materials as glTF materials, with their textures and samplers; called by
// makegltf before the meshes, which follow what it decides for each material. The material
// animations read the colours of a material at each frame from here too.
#pragma once

#include <vector>

#include "ds/export/build.h"
#include "ds/export/materialanims.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// How the polygons of one material are written.
struct materialuse {
    int index = -1;        // the glTF material; -1: none (polygons drawn before any material)
    bool textured = false; // TEXCOORD_0, and a base colour texture
    bool emissive = false; // an emissive texture, the base colour's with its transform
    bool colours = false;  // COLOR_0: the vertex colours, which the DS multiplies the texels by
    bool flip = false;     // only back faces are drawn: the triangles are turned over
    bool lines = false;    // the polygons' edges as lines: alpha 0 with the wire rule
};

struct materialset {
    std::vector<materialuse> of; // one per scene material
    materialuse none;            // for polygons without a material
    const materialuse& use(int material) const
    {
        return material >= 0 ? of[static_cast<std::size_t>(material)] : none;
    }
};

// The colour of every vertex that a material draws, when they share one.
struct colouring {
    bool drawn = false, normals = false, uniform = true;
    glm::vec3 colour{1.0f};
};
// Of material `material` of `m` (-1: the polygons without one), over its polygons `exported`.
colouring colouringof(const scenemodel& m, int material, const std::vector<bool>& exported);

// The factors of a material: where the DS does not light it (lights off, or no normals in its
// lists) its vertex colour is its colour.
struct materiallook {
    bool unlit = false;
    glm::vec3 colour{1.0f}; // baseColorFactor: the colour, then the alpha
    double alpha = 1;
    glm::vec3 emission{0.0f}; // emissiveFactor: zero where it is unlit
};
// Alpha 0 shows nothing; with `lines` (the polygons' edges are drawn) it is opaque.
materiallook lookof(const scenematerial& mat, const colouring& c, bool lines);

// Adds the materials of `m`, as the polygons of it that are `exported` use them; `images` gives
// the glTF image of each scene texture (-1: none), `atlases` the one of each atlas of `plan`.
materialset addmaterials(gltfbuild& b, const scene& s, const scenemodel& m,
                         const std::vector<int>& images, const std::vector<bool>& exported,
                         const materialplan& plan, const std::vector<int>& atlases);

} // namespace tavrik::ds
