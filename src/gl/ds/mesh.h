// A model's vertex and index buffers, one draw per polygon; built from the scenemodel, refilled
// in place whenever only its vertices change (billboards for a new view, animation frames), and
// drawn by drawmesh.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "ds/scene/records.h"
#include "gl/ds/gl.h"

namespace tavrik::gl
{

struct dsbatch {
    int polygon = 0;        // index into the model's polygons
    GLsizei first = 0;      // its first index in the index buffer
    GLsizei count = 0;      // its indices
    GLsizei edgefirst = 0;  // its edges' first index, after every batch's triangles
    GLsizei edgecount = 0;  // two per edge
    glm::vec3 centre{0.0f}; // of its vertices, for drawing translucent ones back to front
};

// What the buffers hold per vertex.
struct dsvertex {
    glm::vec3 position, normal, colour;
    glm::vec2 uv;
};

// A polygon's vertex, index and edge counts as the buffers were built from it.
struct dsshape {
    std::size_t vertices = 0, indices = 0, edges = 0;
    bool operator==(const dsshape&) const = default;
};

struct dsmesh {
    GLuint vertices = 0, indices = 0; // buffer objects
    std::vector<dsbatch> batches;     // in the model's draw order
    std::vector<dsshape> shapes;      // one per polygon of the model built from
    std::vector<dsvertex> staging;    // the vertex buffer's contents, kept for refilling
    dsmesh() = default;
    dsmesh(const dsmesh&) = delete;
    dsmesh& operator=(const dsmesh&) = delete;
    ~dsmesh();
};

// Fills the buffers from the model's polygons (the hidden ones too, which drawmesh skips, so
// that a visibility animation changes no buffer) in the current context. A polygon without
// triangles, or whose indices or edges point past its vertices, gets no batch.
void buildmesh(dsmesh& mesh, const ds::scenemodel& m);
// Refills the vertex buffer and the batches' centres from the model, keeping the index buffer,
// when its polygons have the counts the mesh was built from; else builds the mesh afresh.
void updatemesh(dsmesh& mesh, const ds::scenemodel& m);

} // namespace tavrik::gl
