// Fuzz target: a whole file loaded, its textures made and one frame drawn, as the viewer
// does, into a small headless OpenGL context; OpenGL must report no error afterwards.
// Input: a byte of switches (bit 0 texturing, 1 colouring, 2 wireframe, 3 polygon mode,
// 4 vertex mode, 5 axes), curmodel, curpoly and curvertex (signed bytes), then the
// model file and companion file as loadinput takes them.
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common.h"
#include "render/display.h"
#include "render/letters.h"
#include "render/offscreen.h"
#include "texture/maketexture.h"
#include "viewer/state.h"

namespace
{

// never torn down: at exit llvmpipe's last flush can need LLVM objects that are gone already
offscreen* context = nullptr;

void checkgl(const char* where)
{
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    std::fprintf(stderr, "fuzz_draw: OpenGL error 0x%04x after %s\n", error, where);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!context) {
        std::string error;
        context = makeoffscreen(32, 32, error).release();
        if (!context) {
            std::fprintf(stderr, "fuzz_draw: %s\n", error.c_str());
            std::abort();
        }
        drawletter = bitmapletter;
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
    }
    if (size < 4) return 0;
    texturing = data[0] & 1;
    colouring = data[0] >> 1 & 1;
    wireframe = data[0] >> 2 & 1;
    polymode = data[0] >> 3 & 1;
    vertexmode = data[0] >> 4 & 1;
    showaxes = data[0] >> 5 & 1;
    curmodel = static_cast<std::int8_t>(data[1]);
    curpoly = static_cast<std::int8_t>(data[2]);
    curvertex = static_cast<std::int8_t>(data[3]);
    tables t;
    if (!loadinput(data + 4, size - 4, t)) return 0;
    if (t.textures)
        for (modelinfo& m : t.models)
            maketexture(m);
    checkgl("maketexture");
    loaded = &t;
    drawframe();
    loaded = nullptr;
    checkgl("the frame");
    return 0;
}
