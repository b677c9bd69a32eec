// The lines the DS programs print about a scene: a damaged model, and why a file has nothing
// to draw. Used by tavrik-scene, tavrik-view and tavrik-render --ds.
#pragma once

#include <string>

#include "ds/scene/records.h"

namespace tavrik::ds
{

// "model 0 'name': damaged at byte 0x120: what"; empty when the model is whole.
std::string damageline(const scenemodel& m);
// Empty when some model draws a triangle; else one line saying why none does.
std::string nothingtodraw(const scene& s);

} // namespace tavrik::ds
