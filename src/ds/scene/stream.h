// The render command stream as the DS runs it; called by buildscene for the rest pose and
// again for every pose and view that a program asks for.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ds/scene/records.h"

namespace tavrik::ds
{

// What a visibility animation makes of a node at a frame: the stream's stored visibility for it,
// or shown or hidden in its place.
enum class visibility : std::uint8_t { stored, shown, hidden };

// Runs the model's stream with each node's local transform taken from `pose` (one per node; a
// pose of another length gives the rest pose), for nodes that face the viewer the view matrix
// `view` (model space to view space), and each visibility command following `vis` for its node
// (nodes past `vis` keep the stored one). Sets the nodes' parents, placement, visibility and
// world matrices, the polygons (hidden ones marked), the matrix sources, the counts, the box and
// the first damage; `textures` gives the sizes that texture coordinates are normalised by, and
// the coordinates that materials make from normals are those `view` sees.
void runstream(scenemodel& m, std::span<const nodetransform> pose, const glm::mat4& view,
               std::span<const scenetexture> textures, std::span<const visibility> vis = {});

// A node's local matrix T · R · S; with `parentscale`, T · S_parent⁻¹ · R · S, the form that
// segment scale compensation gives a node.
glm::mat4 localmatrix(const nodetransform& t, const glm::vec3* parentscale = nullptr);

// The size in texels that the texture coordinates of polygons drawn with `mat` are normalised
// by: its bound texture's (an index into `textures`), else the size it records, at least 1.
glm::vec2 texturesize(const scenematerial& mat, std::span<const scenetexture> textures);

// What a billboard command makes of the current matrix `c`: in view space (`view` takes model
// space there) it keeps its translation and the lengths of its axes, and its rotation becomes
// none, or for `yonly` a turn about its own Y axis towards the viewer.
glm::mat4 facetheviewer(const glm::mat4& c, const glm::mat4& view, bool yonly);

// The rest transforms of the model's nodes, the pose that runstream builds the rest pose with.
std::vector<nodetransform> restpose(const scenemodel& m);

} // namespace tavrik::ds
