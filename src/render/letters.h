// The axis letters: one hook that draws a character of Helvetica 18 at the raster position,
// set by programs that run without GLUT; read by the scene drawing.
#pragma once

using letterfn = void (*)(int character);

// glutBitmapCharacter with GLUT_BITMAP_HELVETICA_18; needs glutInit.
void glutletter(int character);
// The same glyph with glBitmap from freeglut's own font data and the same pixel-store
// settings, so that a headless picture equals the window's; needs no GLUT.
void bitmapletter(int character);

inline letterfn drawletter = glutletter;
