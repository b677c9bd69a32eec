// The texture coordinates that the DS makes per vertex from normals or positions (texture
// parameter modes 2 and 3); the stream makes them at every run, the export for the default view.
#pragma once

#include <glm/glm.hpp>

#include "ds/scene/records.h"

namespace tavrik::ds
{

// Degrees above the front from which the DS view's default camera looks at a model.
constexpr float defaultpitch = 30.0f;
// That camera's turn, model space to view space.
glm::mat3 defaultturn();

// Whether material `m` makes its vertices' texture coordinates from normals or positions.
bool generatesuv(const scenematerial& m);

// The texture coordinates that material `m` makes for vertex `v` (model space), `turn` taking
// model space to view space. From normals, a sphere map of the view-space normal n:
// (1 + n.x) / 2, (1 - n.y) / 2; from positions, the position itself. Both first through the
// material's effect matrix when it has one; its texture matrix applies after, as to any
// coordinates.
glm::vec2 generateduv(const scenematerial& m, const scenevertex& v, const glm::mat3& turn);

// generateduv for every vertex of every draw of `model` whose material makes them, seen with
// `turn`; sets model.normaluvs.
void generateuvs(scenemodel& model, const glm::mat3& turn);

} // namespace tavrik::ds
