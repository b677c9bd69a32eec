// EGL set-up of an offscreen OpenGL context on Mesa's surfaceless platform.
#include "gl/egl/offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace tavrik::gl
{

// Sets up a pbuffer-backed OpenGL context in a fixed order: display, API, configuration, surface,
// context, current. The struct starts with EGL's null handles and is owned by the smart pointer
// from the first step, so an early return runs the deleter, which destroys just the surface and
// context that were made. On success the context is current on the calling thread.
struct offscreen {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

void offscreendeleter::operator()(offscreen* o) const
{
    if (o->display != EGL_NO_DISPLAY) {
        // Released first, since EGL puts off destroying a context or surface while it is current.
        eglMakeCurrent(o->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (o->context != EGL_NO_CONTEXT) eglDestroyContext(o->display, o->context);
        if (o->surface != EGL_NO_SURFACE) eglDestroySurface(o->display, o->surface);
    }
    delete o;
}

static EGLDisplay getdisplay()
{
    // This is an extension function, so it is looked up at run time; without it the result is the
    // same EGL_NO_DISPLAY as from a failed call.
    auto getplatformdisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getplatformdisplay) return EGL_NO_DISPLAY;
    return getplatformdisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

offscreenptr makeoffscreen(int width, int height, std::string& error, bool stencil)
{
    offscreenptr o(new offscreen);
    o->display = getdisplay();
    if (o->display == EGL_NO_DISPLAY || !eglInitialize(o->display, nullptr, nullptr)) {
        // A display that failed to initialise is forgotten, so that the deleter makes no EGL calls
        // on it.
        o->display = EGL_NO_DISPLAY;
        error = "no EGL display (Mesa's surfaceless platform is needed)";
        return nullptr;
    }
    // Must precede eglCreateContext, which makes a context for the bound API; EGL's default is
    // OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "EGL offers no desktop OpenGL";
        return nullptr;
    }
    // the depth that Mesa's GLX windows have, so that a window and a picture resolve nearly
    // coincident surfaces alike: 32 bits without stencil, else 24; 24 where there is no 32
    EGLConfig config;
    EGLint found = 0;
    // Without stencil this tries 32, then 24; with it both tries are 24. EGL takes these sizes as
    // minimums, so more bits may come back.
    for (EGLint depth : {stencil ? 24 : 32, 24}) {
        const EGLint configattribs[] = {EGL_SURFACE_TYPE,
                                        EGL_PBUFFER_BIT,
                                        EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_ALPHA_SIZE,
                                        8,
                                        EGL_DEPTH_SIZE,
                                        depth,
                                        EGL_STENCIL_SIZE,
                                        stencil ? 8 : 0,
                                        EGL_NONE};
        if (eglChooseConfig(o->display, configattribs, &config, 1, &found) && found > 0) break;
    }
    // eglChooseConfig can succeed without a match, so the count decides; its start at 0 covers
    // calls that failed outright.
    if (found < 1) {
        error = stencil ? "no EGL configuration with RGBA, depth, stencil and pbuffer"
                        : "no EGL configuration with RGBA, depth and pbuffer";
        return nullptr;
    }
    const EGLint surfaceattribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    o->surface = eglCreatePbufferSurface(o->display, config, surfaceattribs);
    if (o->surface == EGL_NO_SURFACE) {
        error = "cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
                " EGL pbuffer";
        return nullptr;
    }
    o->context = eglCreateContext(o->display, config, EGL_NO_CONTEXT, nullptr);
    if (o->context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(o->display, o->surface, o->surface, o->context)) {
        error = "cannot make an EGL OpenGL context current";
        return nullptr;
    }
    return o;
}

} // namespace tavrik::gl
