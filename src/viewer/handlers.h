// The GLUT input callbacks: mouse, drag, letter keys and special keys.
#pragma once

void mouse(int button, int state, int x, int y);
void motion(int x, int y);
void keyboard(unsigned char key, int x, int y);
void special(int key, int x, int y);
