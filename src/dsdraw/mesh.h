// A model's vertex and index buffers, one draw per polygon; rebuilt from the scenemodel whenever
// its geometry changes (billboards for a new view, later poses), and drawn by drawmesh.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "dsdraw/gl.h"
#include "scene/records.h"

struct dsbatch {
    int polygon = 0;        // index into the model's polygons
    GLsizei first = 0;      // its first index in the index buffer
    GLsizei count = 0;      // its indices
    glm::vec3 centre{0.0f}; // of its vertices, for drawing translucent ones back to front
};

struct dsmesh {
    GLuint vertices = 0, indices = 0; // buffer objects
    std::vector<dsbatch> batches;     // in the model's draw order
    dsmesh() = default;
    dsmesh(const dsmesh&) = delete;
    dsmesh& operator=(const dsmesh&) = delete;
    ~dsmesh();
};

// Fills the buffers from the model's polygons in the current context. A polygon without
// triangles, or whose indices point past its vertices, gets no batch.
void buildmesh(dsmesh& mesh, const scenemodel& m);

// What the buffers hold per vertex.
struct dsvertex {
    glm::vec3 position, normal, colour;
    glm::vec2 uv;
};
