// What glTF cannot say of a DS model, in the `extras` of the export's objects under "tavrik":
// what each glTF node stands for, the nodes' records, the materials' own fields, the display
// lists' groups and the textures' formats, so that tavrik-import builds the model back as it
// was. Written by the export's stages; the import reads the same keys.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "ds/scene/records.h"

namespace tavrik::ds::extras
{

using json = nlohmann::json;

constexpr const char* key = "tavrik"; // the member of `extras` that holds them

// The glTF node that carries DS node `node`'s whole transform: {"node": K, "parent": P,
// "translation": [3], "rotation": [9], "scale": [3] (the record's fixed-point values, the
// rotation laid out as stored), and "billboard": "full" or "y", "compensates": true,
// "hidden": true where they apply}.
json node(const scenemodel& m, std::size_t node);

// A glTF node of the export's own: {"part": PART, "of": K}, K the DS node it belongs to (-1:
// the model). PART "model" (the model's node), "upper" (the part of K's transform above it),
// "bind" (a joint below K for another of its binds), "origin" (the joint of model space),
// "visibility" (below K, scaled to show and hide), "copy" (a copy of K's node for a skin that
// visibility shows and hides), "skinned" (the node of the skinned mesh).
json part(const char* part, int of);

// The DS node a node with these extras belongs to (`node` or `of`); -1: none.
int dsnodeof(const json& extras);

// The glTF scene of model `m`: {"model": INDEX, "posscale": S, "scalingrule": R}, S in fx32.
json model(const scenemodel& m);

// {"index": K, the colours as 15-bit values, the flags and numbers of the material record,
// "texture" and "palette" names, the texture matrix's parts and the effect matrix (16, column
// by column) in fixed point}.
json material(const scenematerial& mat, std::size_t index);

// One display list in a primitive: {"polygon": INDEX, "name": NAME, "draw": D (its place among
// the model's draws), "visnode": V, "groups": [[PRIMITIVE, VERTICES], ...], "normals": B,
// "colours": B}. The primitive's vertices are the lists' vertices, one list after another.
json polygon(const scenepolygon& p, std::size_t draw);

// {"texture": NAME, "palette": NAME, "format": F}.
json image(const scenetexture& t);

} // namespace tavrik::ds::extras
