// Texture coordinates from view-space normals (a sphere map) and from model-space positions,
// through the material's effect matrix.
#include "ds/scene/texgen.h"

#include <glm/gtc/matrix_transform.hpp>

namespace tavrik::ds
{

glm::mat3 defaultturn()
{
    // The angle is positive about X, so the model's up axis leans towards the viewer: (0, 1, 0)
    // becomes about (0, 0.87, 0.5).
    return glm::mat3(glm::rotate(glm::mat4(1.0f), glm::radians(defaultpitch), {1, 0, 0}));
}

bool generatesuv(const scenematerial& m)
{
    return m.texgen == 2 || m.texgen == 3;
}

glm::vec2 generateduv(const scenematerial& m, const scenevertex& v, const glm::mat3& turn)
{
    const bool normals = m.texgen == 2;
    glm::vec3 from = v.position;
    if (normals) {
        from = turn * v.normal;
        const float length = glm::length(from);
        // A zero normal stays zero instead of dividing by its length; without an effect matrix it
        // gives (0.5, 0.5), the middle of the map.
        from = length > 0 ? from / length : glm::vec3(0.0f);
    }
    // The w of 1 lets the effect matrix's translation act on normals as well as on positions.
    const glm::vec4 q = m.effect ? *m.effect * glm::vec4(from, 1.0f) : glm::vec4(from, 1.0f);
    return normals ? glm::vec2(1 + q.x, 1 - q.y) / 2.0f : glm::vec2(q);
}

void generateuvs(scenemodel& model, const glm::mat3& turn)
{
    model.normaluvs = false;
    for (scenepolygon& p : model.polygons) {
        if (p.material < 0 || static_cast<std::size_t>(p.material) >= model.materials.size())
            continue;
        const scenematerial& m = model.materials[static_cast<std::size_t>(p.material)];
        if (!generatesuv(m)) continue;
        // Mode 3 leaves the flag alone, since coordinates from positions do not change with
        // `turn`.
        model.normaluvs = model.normaluvs || m.texgen == 2;
        for (scenevertex& v : p.vertices)
            v.uv = generateduv(m, v, turn);
    }
}

} // namespace tavrik::ds
