// The DS view's drawing of one model's mesh with its materials, and the switches that change
// it (the keys T, C, W, B, F and L); called by the view once per frame.
#pragma once

#include <span>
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
    // by default every light shines from the camera at 20/31 of full, which keeps a lit
    // material's hue (ambient and diffuse together stay below full) and brings textured ones
    // near full facing the camera
    ds::lightset lights{};
    ds::alphazero alpha0 = ds::alphazero::hidden;
};

// The parts of the model that the view hides or outlines.
struct dsparts {
    std::span<const char> hiddennodes;     // per node, 1 hides the polygons it draws
    std::span<const char> hiddenmaterials; // per material, 1 hides its polygons
    int outlined = -1;                     // a node whose polygons are outlined; -1: none
};

constexpr float outlinecolour[3] = {1.0f, 0.8f, 0.0f}; // bright yellow over any model

// Whether node `node` draws polygon `p`: the node of its visibility command, or the one node
// whose matrix moves all its vertices.
bool drawsnode(const ds::scenepolygon& p, int node);
// Whether the view draws `p`, a polygon of `m`, at all: its visibility command shows it, and its
// material is not at alpha 0 where `s` leaves those out.
bool shows(const ds::scenemodel& m, const ds::scenepolygon& p, const drawsettings& s);
// Whether `p`'s node or material is hidden: a node of `nodes` that draws it, or its material.
bool hiddenby(const ds::scenepolygon& p, std::span<const char> nodes,
              std::span<const char> materials);

// The polygons that shows() draws and `parts` does not hide: opaque ones in draw order, then
// translucent ones (material alpha 1 to 30, or a texture with translucent texels) back to front
// with depth writes off, none blended over a pixel that a translucent polygon of its own
// polygon id wrote (the stencil buffer, cleared to 0, holds 1 + that id); then the edges of the
// outlined node's polygons over everything, in outlinecolour. `names` holds the GL texture of
// each of the scene's textures (0: none).
void drawmesh(const dscontext& c, const dsmesh& mesh, const ds::scenemodel& m,
              const std::vector<ds::scenetexture>& textures, const std::vector<GLuint>& names,
              const glm::mat4& view, const glm::mat4& projection, const drawsettings& s,
              const dsparts& parts = {});

} // namespace tavrik::gl
