// What of a model can be seen: the draws at alpha 0, and why a model draws nothing visible.
// Used by the DS drawing, tavrik-view's panel and the DS programs' warnings.
#pragma once

#include <string>

#include "ds/scene/records.h"

namespace tavrik::ds
{

// Whether polygon `p` of `m` has a material at alpha 0.
bool atalphazero(const scenemodel& m, const scenepolygon& p);
// The counts over the draws that are not hidden and whose material is at alpha 0.
counts alphazerocounts(const scenemodel& m);

// Why model `m`, in the pose it holds, draws nothing that can be seen: "model 3 'name' draws
// nothing visible: " then "every draw is hidden by its node's visibility", "every draw is at
// alpha 0" (with `rule` hidden), both, or "all of the 12 vertices it draws lie in one point,
// (0, -24, 0)". Empty when it draws something, or when it makes no draw at all.
std::string invisibleline(const scenemodel& m, alphazero rule);

} // namespace tavrik::ds
