// The GLUT input callbacks: mouse, drag, letter keys and special keys; the viewer's start-up
// registers them, the tests call them directly.
#pragma once

void mouse(int button, int state, int x, int y);
void motion(int x, int y);
void keyboard(unsigned char key, int x, int y);
void special(int key, int x, int y);

// How a handler asks for the next frame: glutPostRedisplay unless a test puts its own here.
extern void (*requestredraw)();
