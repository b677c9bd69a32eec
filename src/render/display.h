// The per-frame drawing of the current model, and the GLUT display callback around it.
#pragma once

// Draws one frame into the current context and framebuffer, without swapping buffers.
void drawframe();
// The object pass and the polygon pass of models[curmodel].
void drawmodel();
// The display callback: drawframe, then glutSwapBuffers.
void display();
