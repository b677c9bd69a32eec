// The per-frame drawing of the current model, and the GLUT display callback around it.
#pragma once

// Draws one frame into the current context and framebuffer, without swapping buffers:
// clear, projection, camera, axes when on, drawmodel. Reads `loaded` and the viewer state;
// with no model to draw (no tables, no models, curmodel out of range) the frame holds
// only the clear colour and the axes.
void drawframe();
// The object pass and the polygon pass of loaded->models[curmodel], on the camera matrix
// that the modelview matrix holds. Every slot starts the pass as that camera matrix, so a
// polygon whose slot no object stores is drawn in front of the camera.
void drawmodel();
// The display callback: drawframe, then glutSwapBuffers.
void display();
