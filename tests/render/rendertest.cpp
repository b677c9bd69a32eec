// The rendering fixture: state reset between tests; a translation matrix.
#include "rendertest.h"

#include "render/letters.h"
#include "render/matrix.h"
#include "viewer/state.h"

namespace
{

// The viewer state as the program starts, taken before any test changes it.
struct viewerstate {
    float zoom, rotx, roty;
    int texturing, colouring, culling, wireframe, filtering, polymode, vertexmode, showaxes;
    int curmodel, curpoly, curvertex;
};
// The values pair with the members by position, so a change to the order in viewerstate needs the
// same change here; two swapped ints would still compile.
const viewerstate initial{zoom,     rotx,      roty,      texturing, colouring,
                          culling,  wireframe, filtering, polymode,  vertexmode,
                          showaxes, curmodel,  curpoly,   curvertex};

} // namespace

void rendertest::SetUp()
{
    // GTEST_SKIP returns from SetUp, so without a context no GL call below is reached.
    if (!usecontext()) GTEST_SKIP();
    zoom = initial.zoom;
    rotx = initial.rotx;
    roty = initial.roty;
    texturing = initial.texturing;
    colouring = initial.colouring;
    culling = initial.culling;
    wireframe = initial.wireframe;
    filtering = initial.filtering;
    polymode = initial.polymode;
    vertexmode = initial.vertexmode;
    showaxes = initial.showaxes;
    curmodel = initial.curmodel;
    curpoly = initial.curpoly;
    curvertex = initial.curvertex;
    // Tests point this at tables local to their own body, so the pointer must not outlive them
    // into the next test.
    loaded = nullptr;
    matzero(curmatrix);
    for (matrix& m : matrixstack)
        matzero(m);
    curslot = 0;
    drawletter = bitmapletter;

    glViewport(0, 0, glsize, glsize);
    glClearColor(0, 0, 0, 1);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(1, 1, 1, 1);
    // GL_MODELVIEW comes last so that it is the current matrix when the test body starts.
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Each call hands back one recorded error, so the loop drains them all and a test sees only
    // its own.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// The offsets go into elements 12 to 14, the last column in OpenGL's column-major order.
matrix translation(float x, float y, float z)
{
    matrix m;
    matidentity(m);
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}
