// The axis letters: a character of Helvetica 18 at the raster position, through GLUT in the window
// or straight from freeglut's font data headless; the program chooses which the drawing uses.
#pragma once

namespace tavrik::gl
{

using letterfn = void (*)(int character);

// glutBitmapCharacter with GLUT_BITMAP_HELVETICA_18; needs glutInit.
void glutletter(int character);
// The same glyph with glBitmap from freeglut's own font data and the same pixel-store
// settings, so that a headless picture equals the window's; needs no GLUT.
void bitmapletter(int character);

} // namespace tavrik::gl
