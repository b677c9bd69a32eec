// buildmesh and updatemesh: every polygon's vertices and triangles into one vertex and one
// index buffer.
#include "gl/ds/mesh.h"

#include <limits>

namespace tavrik::gl
{

using ds::scenemodel;
using ds::scenepolygon;
using ds::scenevertex;

dsmesh::~dsmesh()
{
    // A name of 0 means buildmesh has not made the buffer. Deleting needs the context current that
    // owns the buffers.
    if (vertices) glDeleteBuffers(1, &vertices);
    if (indices) glDeleteBuffers(1, &indices);
}

namespace
{

// Appends the batch's polygon's vertices to `out` and sets the batch's centre.
void gather(dsbatch& b, const scenepolygon& p, std::vector<dsvertex>& out)
{
    const float n = static_cast<float>(p.vertices.size());
    glm::vec3 sum(0.0f);
    for (const scenevertex& v : p.vertices) {
        out.push_back({v.position, v.normal, v.colour, v.uv});
        // Dividing before adding keeps the sum of very large positions from overflowing. With no
        // vertices the loop does not run and the centre is the origin.
        sum += v.position / n;
    }
    b.centre = sum;
}

} // namespace

void buildmesh(dsmesh& mesh, const scenemodel& m)
{
    // Edges are collected apart and appended after all triangles, so one index buffer serves both.
    std::vector<GLuint> indices, edges;
    mesh.batches.clear();
    mesh.shapes.clear();
    mesh.staging.clear();
    for (std::size_t i = 0; i < m.polygons.size(); ++i) {
        const scenepolygon& p = m.polygons[i];
        const std::size_t n = p.vertices.size();
        // Recorded before any polygon is skipped, so shapes has an entry per polygon and
        // updatemesh can compare them by index.
        mesh.shapes.push_back({n, p.indices.size(), p.edges.size()});
        // A polygon with no triangles, or with an index past its own vertices, gets no batch and
        // adds nothing to the buffers.
        bool inside = !p.indices.empty();
        for (std::uint32_t k : p.indices)
            inside = inside && k < n;
        for (std::uint32_t k : p.edges)
            inside = inside && k < n;
        // the buffers are indexed by GLuint and drawn by GLsizei counts
        const std::size_t limit = static_cast<std::size_t>(std::numeric_limits<GLsizei>::max());
        if (!inside || mesh.staging.size() + n > limit ||
            indices.size() + edges.size() + p.indices.size() + p.edges.size() > limit)
            continue;
        dsbatch b;
        b.polygon = static_cast<int>(i);
        b.first = static_cast<GLsizei>(indices.size());
        b.count = static_cast<GLsizei>(p.indices.size());
        b.edgefirst = static_cast<GLsizei>(edges.size());
        b.edgecount = static_cast<GLsizei>(p.edges.size());
        // Indices count from the polygon's own first vertex: after a polygon of 4 vertices, index
        // 2 of the next becomes 6.
        const GLuint base = static_cast<GLuint>(mesh.staging.size());
        gather(b, p, mesh.staging);
        for (std::uint32_t k : p.indices)
            indices.push_back(base + k);
        for (std::uint32_t k : p.edges)
            edges.push_back(base + k);
        mesh.batches.push_back(b);
    }
    // Until now edgefirst counted within the edges alone; with 12 triangle indices in all, an edge
    // start of 8 becomes 20.
    for (dsbatch& b : mesh.batches)
        b.edgefirst += static_cast<GLsizei>(indices.size());
    indices.insert(indices.end(), edges.begin(), edges.end());
    // The names are made once, and a rebuild replaces their contents.
    if (!mesh.vertices) glGenBuffers(1, &mesh.vertices);
    if (!mesh.indices) glGenBuffers(1, &mesh.indices);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.staging.size() * sizeof(dsvertex)),
                 mesh.staging.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void updatemesh(dsmesh& mesh, const scenemodel& m)
{
    // Only counts are compared, not the indices themselves. A model whose indices change while its
    // counts stay the same needs buildmesh, as the index buffer is kept here.
    bool same = m.polygons.size() == mesh.shapes.size();
    for (std::size_t i = 0; same && i < m.polygons.size(); ++i)
        same = mesh.shapes[i] == dsshape{m.polygons[i].vertices.size(),
                                         m.polygons[i].indices.size(), m.polygons[i].edges.size()};
    if (!same) {
        buildmesh(mesh, m);
        return;
    }
    mesh.staging.clear();
    // The batches run in the order buildmesh made them, so each vertex lands where the indices
    // expect it and the data fits the existing buffer. It also refreshes the centres by which
    // drawmesh sorts.
    for (dsbatch& b : mesh.batches)
        gather(b, m.polygons[static_cast<std::size_t>(b.polygon)], mesh.staging);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(mesh.staging.size() * sizeof(dsvertex)),
                    mesh.staging.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace tavrik::gl
