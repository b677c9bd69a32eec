// The window's callbacks: each key changes the view, prints its status line at once and asks
// for a frame; the drags and the wheel move the camera; the frame is the view's own.
#include "programs/viewwindow.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "dsdraw/view.h"

namespace
{

// Shows a scene in a freeglut window and lets the user steer it. runviewwindow creates the window,
// then the drawing context, then starts the view, and hands control to GLUT's main loop. The
// callbacks take no user data, so they all work on one window object through `shown`, which has to
// be set before the loop runs. Input callbacks only change the camera, the settings or the model
// and post a redisplay; display later draws from that state.
constexpr int wheelsteps = 10; // zoom steps per wheel click

const char* const keyhelp[] = {
    " - Hold left mouse button to orbit",
    " - Hold right mouse button or turn the wheel to zoom",
    " - Hold middle mouse button to pan",
    " - R resets the view",
    " - T toggles texturing",
    " - C toggles vertex colours",
    " - W toggles wireframe",
    " - B toggles backface culling",
    " - F toggles texture filtering",
    " - L toggles lighting",
    " - Home and End show the previous and next model",
};

enum class drag { none, orbit, zoom, pan };

// Lives on runviewwindow's stack for the whole main loop; the callbacks borrow it through `shown`.
struct window {
    std::unique_ptr<dscontext> gl;
    dsview view;
    int width = 512, height = 512;
    drag dragging = drag::none;
    int lastx = 0, lasty = 0;
    // Kept as a whole number so that wheel and drag add up in the same unit and opposite moves
    // cancel exactly.
    int zoomsteps = 0; // the zoom factor is zoomfactor(zoomsteps)
    bool oneframe = false;
};

window* shown = nullptr;

void status(const char* what, bool on)
{
    std::printf("\t%s %s\n", what, on ? "ON" : "OFF");
    // Piped output is block-buffered, so without the flush the line would appear late.
    std::fflush(stdout);
}

void modelstatus()
{
    // Indexes without a test: the scene needs at least one model, which loadscene ensures by
    // refusing an empty one.
    const scenemodel& m = shown->view.s.models[static_cast<std::size_t>(shown->view.model)];
    std::printf("\tModel %d '%s'\n", m.index, m.name.c_str());
    std::fflush(stdout);
}

void display()
{
    drawview(*shown->gl, shown->view, shown->width, shown->height);
    glutSwapBuffers();
    // Comes after the swap, so the single frame is on screen before the loop ends.
    if (shown->oneframe) glutLeaveMainLoop();
}

void reshape(int width, int height)
{
    shown->width = width;
    shown->height = height;
    glutPostRedisplay();
}

void mouse(int button, int state, int x, int y)
{
    // Stored on every press, so the first motion of a drag measures from where the button went
    // down.
    shown->lastx = x;
    shown->lasty = y;
    if (button == 3 || button == 4) { // the wheel: away zooms in
        // freeglut reports a wheel click as a press and a release; counting both would zoom twice
        // as far.
        if (state != GLUT_DOWN) return;
        shown->zoomsteps = std::clamp(shown->zoomsteps + (button == 3 ? -wheelsteps : wheelsteps),
                                      -maxzoomsteps, maxzoomsteps);
        shown->view.camera.zoom = zoomfactor(shown->zoomsteps);
        glutPostRedisplay();
        return;
    }
    const drag d = button == GLUT_LEFT_BUTTON     ? drag::orbit
                   : button == GLUT_RIGHT_BUTTON  ? drag::zoom
                   : button == GLUT_MIDDLE_BUTTON ? drag::pan
                                                  : drag::none;
    // The last button pressed owns the drag. With left held and right then pressed, the drag turns
    // to zoom, and releasing left leaves it running because orbit no longer matches.
    if (state == GLUT_DOWN)
        shown->dragging = d;
    else if (shown->dragging == d)
        shown->dragging = drag::none;
}

void motion(int x, int y)
{
    const int dx = x - shown->lastx, dy = y - shown->lasty;
    shown->lastx = x;
    shown->lasty = y;
    dscamera& c = shown->view.camera;
    switch (shown->dragging) {
    case drag::orbit:
        c.yaw += static_cast<float>(dx);
        c.pitch += static_cast<float>(dy);
        break;
    case drag::zoom:
        // Clamping the stored count, not just the factor, lets a drag back from the limit take
        // effect at once. Window y grows downwards, so dragging down by 12 adds 12 steps.
        shown->zoomsteps = std::clamp(shown->zoomsteps + dy, -maxzoomsteps, maxzoomsteps);
        c.zoom = zoomfactor(shown->zoomsteps);
        break;
    case drag::pan:
        panby(c, dx, dy, shown->width, shown->height);
        break;
    case drag::none:
        return;
    }
    glutPostRedisplay();
}

bool flip(bool& flag)
{
    // Returns the new value, so the status line tells the state after the key press.
    flag = !flag;
    return flag;
}

void keyboard(unsigned char key, int, int)
{
    drawsettings& s = shown->view.settings;
    switch (key) {
    case 'B':
    case 'b':
        status("Culling", flip(s.culling));
        break;
    case 'C':
    case 'c':
        status("Colouring", flip(s.colouring));
        break;
    case 'F':
    case 'f':
        status("Texture Filtering", flip(s.filtering));
        break;
    case 'L':
    case 'l':
        status("Lighting", flip(s.lighting));
        break;
    case 'T':
    case 't':
        status("Texturing", flip(s.texturing));
        break;
    case 'W':
    case 'w':
        status("Wireframe", flip(s.wireframe));
        break;
    case 'R':
    case 'r':
        resetcamera(shown->view);
        // Follows the camera's reset: with 40 steps left over, the next wheel click away would set
        // zoomfactor(30) instead of zoomfactor(-10).
        shown->zoomsteps = 0;
        std::printf("\tView reset\n");
        std::fflush(stdout);
        break;
    default:
        return;
    }
    glutPostRedisplay();
}

void special(int key, int, int)
{
    const int count = static_cast<int>(shown->view.s.models.size());
    const int at = shown->view.model;
    // Both keys wrap around: with 3 models, Home on model 0 shows model 2 and End on model 2 shows
    // model 0.
    if (key == GLUT_KEY_HOME)
        showmodel(shown->view, at - 1 < 0 ? count - 1 : at - 1);
    else if (key == GLUT_KEY_END)
        showmodel(shown->view, at + 1 >= count ? 0 : at + 1);
    else
        return;
    shown->zoomsteps = 0;
    modelstatus();
    glutPostRedisplay();
}

} // namespace

int runviewwindow(scene s, bool oneframe)
{
    int argc = 1;
    char name[] = "tavrik-view";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv); // without a display freeglut says so and ends the run with status 1
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(512, 512);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("tavrik-view");
    // closing the window returns from the main loop instead of ending the process
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);

    window w;
    std::string error;
    // Needs the window first, because glutCreateWindow is what makes an OpenGL context current.
    w.gl = makedscontext(error);
    if (!w.gl) {
        std::fprintf(stderr, "tavrik-view: %s\n", error.c_str());
        return 1;
    }
    w.oneframe = oneframe;
    startview(w.view, std::move(s), 0);
    // Set before any callback can run, since they dereference it untested; cleared again once the
    // loop returns, before `w` goes out of scope.
    shown = &w;
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special);
    for (const char* line : keyhelp)
        std::printf("%s\n", line);
    modelstatus();
    glutMainLoop();
    shown = nullptr;
    return 0;
}
