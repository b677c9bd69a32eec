// A glTF material as a DS material: the export's extras where it wrote them, else the glTF's
// own base colour, emission, alpha, faces, unlit extension, texture wrap and texture transform.
// Used by the glTF model reading.
#pragma once

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "ds/scene/records.h"

namespace tavrik::ds
{

// What the geometry needs of a material before it is made.
struct materialsource {
    bool lit = false;      // the DS lights it: its vertices' normals count
    int texcoord = 0;      // the TEXCOORD_n set its texture reads
    int image = -1;        // the glTF image of its base colour texture; -1: none
    glm::dvec3 base{1.0};  // what the vertex colours are multiplied by (the base colour)
    nlohmann::json extras; // the export's record of it; null: none
};

// Material `index` of the document (-1: the primitives without one: white, unlit).
materialsource sourceof(const tinygltf::Model& g, int index);

// The DS material: its name, and with `uniform` (every vertex it draws has that colour) a
// colour the material itself gives when it is not lit. `width` and `height` are its texture's
// size (0: none). The texture's and palette's names are left to the caller.
scenematerial makematerial(const tinygltf::Model& g, int index, const materialsource& src,
                           const std::optional<glm::vec3>& uniform, int width, int height);

} // namespace tavrik::ds
