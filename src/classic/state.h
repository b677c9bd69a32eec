// The classic viewer's whole state with its initial values, in one record that the program owns
// for the whole run: written by the input handlers, read by the drawing code.
#pragma once

#include <array>

#include "classic/matrix.h"
#include "classic/records.h"

namespace tavrik::classic
{

struct viewerstate {
    float zoom = 2.5f; // camera distance, never below 0
    float rotx = 0;    // degrees about X, kept within -360..360
    float roty = 0;    // degrees about Y, unbounded

    int texturing = 1;
    int colouring = 1;
    int culling = 1; // mirrors GL_CULL_FACE
    int wireframe = 0;
    int filtering = 0;
    int polymode = 0;
    int vertexmode = 0;
    int showaxes = 0;

    int curmodel = 0;
    int curpoly = 0;   // -1 when the current model has no polygons
    int curvertex = 0; // never below 0

    int rotating = 0;
    int zooming = 0;
    int lastx = 0;
    int lasty = 0;

    // The rendering state, zero-filled at the start. A slot keeps its matrix across frames and
    // across a change of model until the object pass stores into it again.
    matrix curmatrix{};                                // the working matrix
    std::array<matrix, core::slotcount> matrixstack{}; // saved object matrices
    int curslot = 0;                                   // -1: no slot

    // What the run read, set before the viewer starts and only read after that.
    tables* loaded = nullptr;
};

} // namespace tavrik::classic
