// buildmesh: every polygon's vertices and triangles into one vertex and one index buffer.
#include "dsdraw/mesh.h"

#include <limits>

// Turns a model's polygons into GL buffers with one draw range each. buildmesh collects the usable
// polygons in two local arrays, notes a batch for each, then uploads both arrays whole. The buffer
// names live in dsmesh: the first build generates them, later builds reuse them and the destructor
// deletes them, so the context that owns them must be current for both.
dsmesh::~dsmesh()
{
    if (vertices) glDeleteBuffers(1, &vertices);
    if (indices) glDeleteBuffers(1, &indices);
}

void buildmesh(dsmesh& mesh, const scenemodel& m)
{
    std::vector<dsvertex> vertices;
    std::vector<GLuint> indices;
    mesh.batches.clear();
    for (std::size_t i = 0; i < m.polygons.size(); ++i) {
        const scenepolygon& p = m.polygons[i];
        const std::size_t n = p.vertices.size();
        bool inside = !p.indices.empty();
        for (std::uint32_t k : p.indices)
            inside = inside && k < n;
        // the buffers are indexed by GLuint and drawn by GLsizei counts
        const std::size_t limit = static_cast<std::size_t>(std::numeric_limits<GLsizei>::max());
        // An index past the polygon's own vertices would, once shifted by base, reach into another
        // polygon's, so one bad index drops the whole polygon.
        if (!inside || vertices.size() + n > limit || indices.size() + p.indices.size() > limit)
            continue;
        dsbatch b;
        // Skipped polygons leave no batch, so a batch's position can differ from its polygon's.
        b.polygon = static_cast<int>(i);
        b.first = static_cast<GLsizei>(indices.size());
        b.count = static_cast<GLsizei>(p.indices.size());
        const GLuint base = static_cast<GLuint>(vertices.size());
        glm::vec3 sum(0.0f);
        for (const scenevertex& v : p.vertices) {
            vertices.push_back({v.position, v.normal, v.colour, v.uv});
            // An accepted polygon has an index below n, so n is not zero here.
            sum += v.position / static_cast<float>(n);
        }
        b.centre = sum;
        // With 10 vertices already stored, the polygon's index 2 becomes 12.
        for (std::uint32_t k : p.indices)
            indices.push_back(base + k);
        mesh.batches.push_back(b);
    }
    if (!mesh.vertices) glGenBuffers(1, &mesh.vertices);
    if (!mesh.indices) glGenBuffers(1, &mesh.indices);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(dsvertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
