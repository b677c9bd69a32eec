// The DS view's drawing of one model's mesh with its materials, and the switches that change
// it (the keys T, C, W, B, F and L); called by the view once per frame.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "ds/scene/records.h"
#include "gl/ds/context.h"
#include "gl/ds/mesh.h"

namespace tavrik::gl
{

struct drawsettings {
    bool texturing = true;  // T
    bool colouring = true;  // C: the vertex colours, else white
    bool wireframe = false; // W: every polygon as lines, without textures
    bool culling = true;    // B: the materials' face culling, else both faces
    bool filtering = false; // F: linear texture filtering, else the nearest texel as on the DS
    bool lighting = true;   // L: the lighting of materials with lights on
};

// The polygons that are not hidden: opaque ones in draw order, then translucent ones (material
// alpha 1 to 30, or a texture with translucent texels) back to front with depth writes off. `names`
// holds the GL texture of each of the scene's textures (0: none).
void drawmesh(const dscontext& c, const dsmesh& mesh, const ds::scenemodel& m,
              const std::vector<ds::scenetexture>& textures, const std::vector<GLuint>& names,
              const glm::mat4& view, const glm::mat4& projection, const drawsettings& s);

} // namespace tavrik::gl
