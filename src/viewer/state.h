// The viewer's whole interactive state with its initial values; written by the input handlers,
// read by the drawing code.
#pragma once

#include "formats/records.h"

inline float zoom = 2.5f;  // camera distance, never below 0
inline float rotx = 0;     // degrees about X, kept within -360..360
inline float roty = 0;     // degrees about Y, unbounded

inline int texturing = 1;
inline int colouring = 1;
inline int culling = 1;  // mirrors GL_CULL_FACE
inline int wireframe = 0;
inline int filtering = 0;
inline int polymode = 0;
inline int vertexmode = 0;
inline int showaxes = 0;

inline int curmodel = 0;
inline int curpoly = 0;    // -1 when the current model has no polygons
inline int curvertex = 0;  // never below 0

inline int rotating = 0;
inline int zooming = 0;
inline int lastx = 0;
inline int lasty = 0;

// What the run read, set before the viewer starts and only read after that.
inline tables* loaded = nullptr;
