// The per-frame drawing of the classic viewer's current model; the window's display callback and
// tavrik-render draw through it.
#pragma once

#include "classic/state.h"
#include "gl/classic/letters.h"

namespace tavrik::gl
{

// Draws one frame into the current context and framebuffer, without swapping buffers:
// clear, projection, camera, axes (their letters through `letter`) when on, drawmodel. With no
// model to draw (no tables, no models, curmodel out of range) the frame holds only the clear
// colour and the axes.
void drawframe(classic::viewerstate& v, letterfn letter);
// The object pass and the polygon pass of v.loaded->models[v.curmodel], on the camera matrix
// that the modelview matrix holds. Every slot starts the pass as that camera matrix, so a
// polygon whose slot no object stores is drawn in front of the camera.
void drawmodel(classic::viewerstate& v);

} // namespace tavrik::gl
