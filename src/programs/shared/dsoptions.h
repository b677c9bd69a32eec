// The DS view's option values that tavrik-render --ds, tavrik-view and tavrik-gltf share: a
// light (--light) and what is made of a material at alpha 0 (--alpha0).
#pragma once

#include <string>

#include "ds/scene/records.h"

namespace tavrik::programs
{

// What --light needs, for its error line.
constexpr const char* lightexpects =
    "N:X,Y,Z:R,G,B: a light N from 0 to 3, the direction X,Y,Z it shines in (view space, the "
    "camera looking along negative Z; not 0,0,0) and its colour R,G,B, each 0 to 31";
// Sets light N of `into` from "N:X,Y,Z:R,G,B"; false, changing nothing, when the text is not
// of that form.
bool readlight(const std::string& text, ds::lightset& into);

constexpr const char* alphazeroexpects = "'hidden' or 'wire'";
// "hidden" or "wire"; false for anything else.
bool readalphazero(const std::string& text, ds::alphazero& into);

} // namespace tavrik::programs
