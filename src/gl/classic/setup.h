// The GL state the classic drawing relies on, the texture pass with its dump lines, and the
// texture filters that key F switches; used by tavrik's window and tavrik-render.
#pragma once

#include "classic/records.h"
#include "core/trace.h"

namespace tavrik::gl
{

// Depth test, textures, back-face culling, the alpha test and the grey clear colour.
void setglstate();
// Every model's textures made (maketexture) with the "poly" lines of the model after them,
// between two lines of equals signs; nothing without a texture table.
void texturepass(classic::tables& t, core::tracesink dump);

// The highest GL texture name a run can use: texture i of a table can land on any material,
// and a material's texture is named by its index + 1. 0 without a texture table.
int lasttexname(const classic::tables& t);
// Sets the filters of textures 1 to lasttexname(t): linear when on, nearest when off.
void setfilters(const classic::tables* t, int on);

} // namespace tavrik::gl
