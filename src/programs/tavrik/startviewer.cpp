// The viewer's start-up: the GLUT window and its callbacks, the GL state, the texture pass,
// the key help and the main loop.
#include "programs/tavrik/startviewer.h"

#include <GL/freeglut.h>

#include "gl/classic/display.h"
#include "gl/classic/setup.h"
#include "programs/tavrik/handlers.h"

namespace tavrik::programs
{

namespace
{

const char* const keyhelp[] = {
    " - Hold left mouse button to rotate",
    " - Hold right mouse button to zoom",
    " - T toggles texturing",
    " - C toggles vertex colours",
    " - W toggles wireframe",
    " - B toggles backface culling",
    " - F toggles texture filtering",
    " - P toggles polygon mode",
};

// GLUT's callbacks carry no context: the one viewer of the window loop, for as long as it runs.
viewer* shown = nullptr;

void display()
{
    gl::drawframe(shown->state, gl::glutletter);
    glutSwapBuffers();
}

void mousefunc(int button, int state, int x, int y)
{
    mouse(*shown, button, state, x, y);
}

void motionfunc(int x, int y)
{
    motion(*shown, x, y);
}

void keyboardfunc(unsigned char key, int x, int y)
{
    keyboard(*shown, key, x, y);
}

void specialfunc(int key, int x, int y)
{
    special(*shown, key, x, y);
}

} // namespace

void printkeyhelp(core::tracesink out)
{
    for (const char* line : keyhelp)
        core::traceline(out, line);
}

int startviewer(int argc, char** argv, classic::tables& t, core::tracesink out)
{
    viewer w;
    w.state.loaded = &t;
    w.out = out;
    w.redraw = glutPostRedisplay;
    core::trace(out, "Enteing OpenGL...\n");
    // the dump comes out before anything freeglut reports on standard error (without a display
    // it ends the process with status 1)
    core::traceflush(out);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(512, 512);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("tavrik");
    // closing the window returns from the main loop instead of ending the process
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    shown = &w;
    glutDisplayFunc(display);
    glutMouseFunc(mousefunc);
    glutMotionFunc(motionfunc);
    glutKeyboardFunc(keyboardfunc);
    glutSpecialFunc(specialfunc);
    gl::setglstate();
    gl::texturepass(t, out);
    printkeyhelp(out);
    core::traceflush(out);
    glutMainLoop();

    shown = nullptr;
    t.models.clear();
    t.models.shrink_to_fit();
    t.textures.reset();
    return 0;
}

} // namespace tavrik::programs
