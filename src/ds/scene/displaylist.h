// One polygon's display list run as the DS runs it: vertices and triangles; called by the
// stream runner at each draw command.
#pragma once

#include <optional>

#include "ds/scene/matrixstate.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// No real model comes near this many vertices (its header counts them in 16 bits); a stream
// that draws its lists past it is damaged, and stops before it fills the memory.
constexpr std::size_t maxvertices = std::size_t{1} << 20;

// What a list starts from and what it leaves behind for the next list.
struct listcontext {
    matrixstate cur;                // the stream's current matrix at the draw
    const matrixslots* slots;       // the stack as the stream left it
    glm::vec3 colour{1.0f};         // the vertex colour register; lists change it for later ones
    glm::vec2 texsize{1.0f};        // the bound texture's size in texels, for the coordinates
    std::size_t room = maxvertices; // vertices the model may still draw
};

// Appends the list's vertices and triangles to `out` and sets its counts. Stops at the first
// command it cannot run, keeping what came before, and says where.
std::optional<damage> runlist(const polygonsource& list, listcontext& c, scenepolygon& out);

} // namespace tavrik::ds
