// Fuzz target: a whole file in the viewer, headless: loaded, the start-up's GL state and
// texture pass, then a run of mouse and key events, with a frame drawn whenever a handler
// asks for one. OpenGL must report no error afterwards.
// Input: an event count k, k events of 3 bytes (kind and button or key, then x and y),
// then the model file and companion file as loadinput takes them. Kinds (low 2 bits of
// the first byte): 0 a letter key (the second byte), 1 a special key (the second byte as
// GLUT's key code), 2 a mouse button (second byte: bits 0-1 button, bit 2 released),
// 3 a drag to (x, y).
#include <GL/freeglut.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common.h"
#include "driver/startviewer.h"
#include "render/display.h"
#include "render/letters.h"
#include "render/offscreen.h"
#include "viewer/handlers.h"
#include "viewer/state.h"

namespace
{

// never torn down: at exit llvmpipe's last flush can need LLVM objects that are gone already
offscreen* context = nullptr;
bool redraw = false;

// The viewer state as the program starts, put back before every input.
struct viewerstate {
    float zoom, rotx, roty;
    int texturing, colouring, culling, wireframe, filtering, polymode, vertexmode, showaxes;
    int curmodel, curpoly, curvertex, rotating, zooming, lastx, lasty;
};
const viewerstate initial{zoom,      rotx,      roty,     texturing,  colouring, culling,
                          wireframe, filtering, polymode, vertexmode, showaxes,  curmodel,
                          curpoly,   curvertex, rotating, zooming,    lastx,     lasty};

void resetstate()
{
    zoom = initial.zoom, rotx = initial.rotx, roty = initial.roty;
    texturing = initial.texturing, colouring = initial.colouring, culling = initial.culling;
    wireframe = initial.wireframe, filtering = initial.filtering, polymode = initial.polymode;
    vertexmode = initial.vertexmode, showaxes = initial.showaxes, curmodel = initial.curmodel;
    curpoly = initial.curpoly, curvertex = initial.curvertex, rotating = initial.rotating;
    zooming = initial.zooming, lastx = initial.lastx, lasty = initial.lasty;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void checkgl(const char* where)
{
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    std::fprintf(stderr, "fuzz_viewer: OpenGL error 0x%04x after %s\n", error, where);
    std::abort();
}

void setup()
{
    std::string error;
    context = makeoffscreen(32, 32, error).release();
    if (!context) {
        std::fprintf(stderr, "fuzz_viewer: %s\n", error.c_str());
        std::abort();
    }
    drawletter = bitmapletter;
    requestredraw = [] { redraw = true; };
    setglstate();
}

void runevent(const std::uint8_t* e)
{
    switch (e[0] & 3) {
    case 0:
        keyboard(e[1], e[2], 0);
        break;
    case 1:
        special(e[1], e[2], 0);
        break;
    case 2:
        mouse(e[1] & 3, e[1] >> 2 & 1 ? GLUT_UP : GLUT_DOWN, e[2], e[2]);
        break;
    default:
        motion(e[1] * 4 - 512, e[2] * 4 - 512);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!context) setup();
    if (size < 1 || size - 1 < 3 * std::size_t(data[0])) return 0;
    const std::uint8_t* events = data + 1;
    std::size_t count = data[0];
    data += 1 + 3 * count;
    size -= 1 + 3 * count;
    tables t;
    if (!loadinput(data, size, t)) return 0;
    resetstate();
    texturepass(t);
    checkgl("the texture pass");
    loaded = &t;
    drawframe();
    for (std::size_t k = 0; k < count; ++k) {
        redraw = false;
        runevent(events + 3 * k);
        checkgl("an event");
        if (redraw) drawframe();
        checkgl("a frame");
    }
    loaded = nullptr;
    return 0;
}
