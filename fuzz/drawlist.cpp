// Fuzz target: the display-list interpreter on arbitrary lists, slots and viewer switches,
// drawing into a small headless OpenGL context. After every list OpenGL must report no
// error: a group left open or a nested glBegin shows up there.
// Input: the current slot (a signed byte, so that -1 and slots past 30 occur), a byte of
// switches (bit 0 vertex mode, bit 1 colouring), curvertex, then the list.
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "classic/matrix.h"
#include "classic/state.h"
#include "gl/classic/drawlist.h"
#include "gl/egl/offscreen.h"

using namespace tavrik::classic;
using namespace tavrik::gl;

namespace
{

// never torn down: at exit llvmpipe's last flush can need LLVM objects that are gone already
offscreen* context = nullptr;
viewerstate state; // the slots of a frame, and the switches each input sets

void setup()
{
    std::string error;
    context = makeoffscreen(16, 16, error).release();
    if (!context) {
        std::fprintf(stderr, "fuzz_drawlist: %s\n", error.c_str());
        std::abort();
    }
    // distinct slots, some of them never stored (zero) as in a real frame
    for (int k = 0; k < tavrik::core::slotcount; ++k) {
        if (k % 4 == 3) continue;
        matidentity(state.matrixstack[k]);
        matscale(state.matrixstack[k], 0.5f + k / 8.0f, 1.0f, k % 2 ? -1.0f : 1.0f);
        state.matrixstack[k][12] = k / 30.0f;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!context) setup();
    if (size < 3) return 0;
    state.curslot = static_cast<std::int8_t>(data[0]);
    state.vertexmode = data[1] & 1;
    state.colouring = data[1] >> 1 & 1;
    state.curvertex = data[2];
    matidentity(state.curmatrix);
    drawlist(state, {data + 3, size - 3});
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "fuzz_drawlist: OpenGL error 0x%04x after the list\n", error);
        std::abort();
    }
    return 0;
}
