// The records of a model to write, in the DS's own units: made from a glTF document by
// gltfmodel, laid out by writemdl0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "ds/scene/records.h"

namespace tavrik::ds
{

constexpr std::int32_t fxone = 4096; // 1.0 with 12 fraction bits

// A node with its rest transform as its record stores it.
struct noderecord {
    std::string name;
    int parent = -1;                           // -1: the model's one root
    std::array<std::int32_t, 3> translation{}; // fx32
    // fx16, laid out for row vectors as the record stores it: the form (none, compressed or
    // full) follows from the values
    std::array<std::int16_t, 9> rotation{fxone, 0, 0, 0, fxone, 0, 0, 0, fxone};
    std::array<std::int32_t, 3> scale{fxone, fxone, fxone}; // fx32
    billboard board = billboard::none;
    bool compensate = false; // takes its parent's scale only in its translation (scaling rule 1)
    bool visible = true;     // what the stream stores for the draws after its visibility command
};

// One vertex of a display list. The state commands (normal, texture coordinate, colour) are
// written only where their value changes.
struct listvertex {
    std::array<std::int32_t, 3> position{}; // 1/4096 of the position scale: -32768 to 32767
    std::array<std::int32_t, 3> normal{};   // 1/512: -512 to 511, with the polygon's normals
    std::array<std::int32_t, 2> texcoord{}; // 1/16 texel: -32768 to 32767
    std::uint16_t colour = 0x7FFF;          // 15-bit, with the polygon's colours
    int matrix = -1; // skinned polygons: the model's matrix that draws it; -1: the stream's
    bool operator==(const listvertex&) const = default;
};

// One begin-end group: 0 triangles, 1 quads, 2 triangle strip, 3 quad strip.
struct listgroup {
    int primitive = 0;
    std::vector<listvertex> vertices;
};

struct polygonrecord {
    std::string name;
    bool normals = false, colours = false, texcoords = false;
    std::vector<listgroup> groups;
};

// What draws a skinned vertex: one node's matrix (a single term of weight 256), or a blend of
// several, each weight in 256ths (1 to 255, adding up to 256).
struct skinmatrix {
    std::vector<std::pair<int, int>> terms; // node, weight
    bool operator==(const skinmatrix&) const = default;
};

struct drawrecord {
    int polygon = -1;
    int material = -1;
    int node = -1;    // the node whose matrix draws a rigid polygon; -1: a skinned polygon,
                      // whose vertices name their matrices
    int visnode = -1; // the node whose visibility rules the draw; -1: the draw's own node, or
                      // the root for a skinned one
};

// A node's envelope: the matrix that takes a skinned vertex to the node's own space, and the
// one its normals take; both in column-vector form.
struct enveloperecord {
    glm::dmat4 matrix{1.0};
    glm::dmat3 normal{1.0};
};

struct modelrecord {
    std::string name;
    int scalingrule = 0;           // 0 plain, 1 segment scale compensation
    std::int32_t posscale = fxone; // fx32, a power of two
    std::vector<noderecord> nodes;
    std::vector<scenematerial> materials; // the texture's index unused: texname and palname bind
    std::vector<polygonrecord> polygons;
    std::vector<drawrecord> draws; // in the order the stream makes them
    std::vector<skinmatrix> matrices;
    std::vector<enveloperecord> envelopes; // empty without skinned polygons, else one per node
};

} // namespace tavrik::ds
