// The part of the viewer's start-up that happens in a fresh GL context: the GL state the
// drawing relies on and the texture pass. Called by startviewer and by tavrik-render, so
// that the window and the offscreen picture start from the same state.
#pragma once

#include "formats/records.h"

// Depth test, texturing, back-face culling, the alpha test that hides transparent texels,
// and the dark grey clear colour.
void setglstate();
// maketexture for every model, each followed by its "poly" lines, between two lines of
// equals signs; nothing at all when no texture table was read.
void texturepass(tables& t);
