// The GLUT input callbacks: mouse, drag, letter keys and special keys; the viewer's start-up
// registers them, the tests call them directly.
#pragma once

#include "formats/records.h"

void mouse(int button, int state, int x, int y);
void motion(int x, int y);
void keyboard(unsigned char key, int x, int y);
void special(int key, int x, int y);

// How a handler asks for the next frame: glutPostRedisplay unless a test puts its own here.
extern void (*requestredraw)();

// The highest GL texture name a run can use: texture i of a table can land on any material,
// and a material's texture is named by its index + 1. 0 without a texture table.
int lasttexname(const tables& t);
// Sets the filters of textures 1 to lasttexname(*loaded): linear when on, nearest when off.
void setfilters(int on);
