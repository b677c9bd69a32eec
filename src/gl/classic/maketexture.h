// maketexture: one model's bound textures to OpenGL textures, with its dump lines; the texture
// pass calls it once per model with a current GL context.
#pragma once

#include "classic/records.h"
#include "core/trace.h"

namespace tavrik::gl
{

// Uploads every material of a non-zero format as GL texture (material index + 1), writes
// the mirrored size back into the material and releases its texdata and paldata. Returns 1,
// or 0 when an image cannot be allocated: that material and the later ones are left as they are.
int maketexture(classic::modelinfo& model, core::tracesink dump);

} // namespace tavrik::gl
