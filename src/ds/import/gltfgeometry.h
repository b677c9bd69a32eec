// A glTF scene's meshes as the DS polygons that draw them, before the position scale is chosen:
// each vertex in the space its matrix gives it (a node's, or a skin blend's), skins as blends
// of their joints' DS nodes with the envelopes that take them there. Used by the glTF model
// reading.
#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <tiny_gltf.h>

#include "core/result.h"
#include "ds/import/gltfmaterials.h"
#include "ds/import/gltfnodes.h"
#include "ds/import/modelrecords.h"

namespace tavrik::ds
{

struct pendingvertex {
    glm::dvec3 position{0.0}; // in its matrix's space, model units
    glm::dvec3 rest{0.0};     // where the DS draws it at rest, in model space
    glm::dvec3 normal{0.0};   // there too; zero: none
    glm::dvec2 uv{0.0};       // normalised, v = 0 the first texel row
    glm::dvec3 colour{1.0};   // 0..1: the vertex colour times the material's base colour
    int matrix = -1;          // the skin matrix that draws it; -1: the polygon's node
};

struct pendingpolygon {
    std::string name;  // the export's name; "": one is made
    int material = -1; // the glTF material
    int node = -1;     // the DS node whose matrix draws it; -1: its vertices' skin matrices
    int visnode = -1;  // the DS node whose visibility rules it; -1: none said
    int draw = -1;     // the export's place among the draws; -1: after those, in file order
    int polygon = -1;  // the export's place in the polygon dictionary; -1: after those
    bool normals = false, colours = false, texcoords = false;
    // with the export's groups, the list's vertices in order; else the corners of `triangles`
    std::vector<std::pair<int, int>> groups;
    std::vector<pendingvertex> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

struct pendinggeometry {
    std::vector<pendingpolygon> polygons;
    std::vector<skinmatrix> matrices;
    std::vector<std::optional<enveloperecord>> envelopes; // per DS node, for skinned vertices
    std::vector<core::diagnostic> notes;                  // warnings
};

// Every primitive of every mesh in the scene: a primitive the export wrote gives its lists back
// in their groups, any other its triangles (strips and fans cut into them; points and lines
// left out with a warning). A skinned vertex with a single DS node is in that node's space; a
// polygon all of whose vertices are is drawn by that node.
core::result<pendinggeometry> readgeometry(const tinygltf::Model& g, const scenenodes& s);

} // namespace tavrik::ds
