// How closely a box built from a model's geometry must match the box its header records.
#pragma once

#include <cmath>

#include "ds/scene/records.h"

// Two steps of the stored numbers (the corner and the size are rounded apart), plus 1/2048
// of the distance from the origin: the rotations that draw the geometry are stored in
// 1/4096 steps, and the header's box was made from the unrounded ones.
inline float boxtolerance(const tavrik::ds::scenemodel& m, float coordinate)
{
    const float step = m.boxscale / 4096.0f;
    return 2 * step + std::abs(coordinate) / 2048.0f;
}
