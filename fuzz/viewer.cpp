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

#include "classic/state.h"
#include "common.h"
#include "gl/classic/display.h"
#include "gl/classic/letters.h"
#include "gl/classic/setup.h"
#include "gl/egl/offscreen.h"
#include "programs/tavrik/handlers.h"

using namespace tavrik::classic;
using namespace tavrik::gl;
using namespace tavrik::programs;

namespace
{

// never torn down: at exit llvmpipe's last flush can need LLVM objects that are gone already
offscreen* context = nullptr;
bool redraw = false;
viewer window; // the viewer state, put back before every input, and its status lines dropped

void resetstate(tables& t)
{
    window.state = viewerstate{};
    window.state.loaded = &t;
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
    window.redraw = [] { redraw = true; };
    setglstate();
}

void runevent(const std::uint8_t* e)
{
    switch (e[0] & 3) {
    case 0:
        keyboard(window, e[1], e[2], 0);
        break;
    case 1:
        special(window, e[1], e[2], 0);
        break;
    case 2:
        mouse(window, e[1] & 3, e[1] >> 2 & 1 ? GLUT_UP : GLUT_DOWN, e[2], e[2]);
        break;
    default:
        motion(window, e[1] * 4 - 512, e[2] * 4 - 512);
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
    resetstate(t);
    texturepass(t, nullptr);
    checkgl("the texture pass");
    drawframe(window.state, bitmapletter);
    for (std::size_t k = 0; k < count; ++k) {
        redraw = false;
        runevent(events + 3 * k);
        checkgl("an event");
        if (redraw) drawframe(window.state, bitmapletter);
        checkgl("a frame");
    }
    return 0;
}
