// Triangles joined into the DS's quads, quad strips and triangle strips where that saves bytes,
// each triangle drawn as before with its corners in the same turn. Used by the glTF model
// reading for the primitives that do not say their DS forms.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "ds/import/modelrecords.h"

namespace tavrik::ds
{

// `triangles` index `vertices`, three each, front faces counter-clockwise. Two triangles that
// share an edge become a quad where the four corners lie in one plane and turn one way (a quad
// a b c d is drawn as a b c and a c d, as the DS view splits it); quads that share an edge
// become quad strips, the other triangles triangle strips; the strips of one quad or triangle
// join the quad and triangle lists. Vertices equal in every field are one corner. Where the
// vertices lie in the spaces of different matrices (a skinned polygon's), `at` gives each one's
// position in one space for the test of a quad's shape.
std::vector<listgroup> joinstrips(std::span<const listvertex> vertices,
                                  std::span<const std::array<std::uint32_t, 3>> triangles,
                                  std::span<const glm::dvec3> at = {});

} // namespace tavrik::ds
