// The KHR_texture_transform of a material's texture: the DS texture matrix mapped to offset,
// rotation and scale, and any 2 x 3 map of texture coordinates split the same way. Used by the
// materials, the atlases of texture patterns and their channels.
#pragma once

#include <glm/glm.hpp>

#include "ds/export/build.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// uv' = offset + R(rotation) · (scale · uv), R as the extension turns: by `rotation` radians the
// other way from the DS's R = [[cos, -sin], [sin, cos]].
struct uvtransform {
    glm::dvec2 offset{0.0};
    double rotation = 0;
    glm::dvec2 scale{1.0};
    bool operator==(const uvtransform&) const = default;
};

// What a material shows of its texture at a frame: which one, and its texture matrix
// uv' = translation + R · (scale · uv), R = [[cos, -sin], [sin, cos]] (sine and cosine as
// stored: of another length they scale as well).
struct texstate {
    int texture = -1; // the scene texture; -1: none
    bool texmatrix = false;
    glm::vec2 scale{1.0f};
    float sin = 0, cos = 1;
    glm::vec2 translation{0.0f}; // in texture sizes
    bool operator==(const texstate&) const = default;
};
texstate texstateof(const scenematerial& mat);

// The texture matrix of `t` (the identity without one).
uvtransform transformof(const texstate& t);

// The map uv' = offset + linear · uv split into the three parts; `sheared` is set when the
// linear part has shear, which they cannot hold (it is left out).
uvtransform transformof(const glm::dvec2& offset, const glm::dmat2& linear, bool& sheared);

// The extension's object: the parts that differ from the identity, or all three with `whole`.
json transformjson(const uvtransform& t, bool whole);

} // namespace tavrik::ds
