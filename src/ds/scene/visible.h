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

// Why a model, in the pose it holds, draws nothing that can be seen.
struct invisibility {
    // none: it draws something, or makes no draw at all; hidden: every draw is hidden by its
    // node's visibility; clear: every draw is at alpha 0 (where those are left out);
    // hiddenorclear: each is one or the other; point: all the vertices it draws lie in one
    // point; flat: no triangle it draws has an area (nor an edge a length, at alpha 0 with the
    // wire rule). The later a reason, the nearer the model comes to showing.
    enum reason { none, hidden, clear, hiddenorclear, point, flat } why = none;
    std::size_t vertices = 0; // drawn, for point and flat
    extents box;              // theirs
};
invisibility invisibleof(const scenemodel& m, alphazero rule);

// The warning's text for `m`: "model 3 'name' draws nothing visible: " then "every draw is
// hidden by its node's visibility", "every draw is at alpha 0", both, "all of the 12 vertices
// it draws lie in one point, (0, -24, 0)" or "every polygon it draws is flat to a line or a
// point, its 12 vertices within (0, 16, 0) to (0, 17, 0)"; empty for none.
std::string invisibleline(const scenemodel& m, const invisibility& i);
std::string invisibleline(const scenemodel& m, alphazero rule);

} // namespace tavrik::ds
