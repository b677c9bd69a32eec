// What plays in the DS view: the animations bound to the model shown (see ds::bindall), the
// joint animation shown and the length of a cycle. Used by tavrik-view's keys and tavrik-render
// --ds's frames.
#pragma once

#include <string>
#include <vector>

#include "ds/scene/animate.h"
#include "gl/ds/view.h"

namespace tavrik::gl
{

// The animations that play on the model shown; null when none does.
const ds::modelanims* playing(const dsview& v);
// The frames of one cycle of the model shown: the count of the joint animation shown, or with
// none the longest count of the others (material and visibility kinds); 0 when nothing plays.
int framecycle(const dsview& v);
// Why the model shown draws nothing visible (ds::invisibleline, under the view's alpha 0 rule):
// at rest when nothing plays, else in every frame of the cycle of what plays (the reason of the
// frame nearest to showing, and ", in every frame of what plays"); empty as soon as some frame
// draws something.
std::string invisibleshown(dsview& v);
// Shows joint animation `joint` of the model shown (-1: the rest pose) from frame 0; with
// fit::all framing the box swept over its frames (see sweep and refit).
void setjoint(dsview& v, int joint);

} // namespace tavrik::gl
