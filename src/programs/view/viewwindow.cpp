// The window's callbacks: each key changes the view, prints its status line at once and asks
// for a frame; the drags and the wheel move the camera; a timer advances the animations' frame
// by the time that has passed; the frame is the view's own. Once the window is closed nothing
// touches it.
#include "programs/view/viewwindow.h"

#include "core/diagnostic.h"
#include "core/printable.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "ds/anim/evaluate.h"
#include "gl/ds/play.h"
#include "programs/shared/report.h"

namespace tavrik::programs
{

using core::printable;
using ds::animfile;
using ds::jointanim;
using ds::modelanims;
using ds::scene;
using ds::scenemodel;
using ds::wrapframe;
using gl::drawsettings;
using gl::drawview;
using gl::dscamera;
using gl::dscontext;
using gl::dsview;
using gl::framecycle;
using gl::makedscontext;
using gl::maxzoomsteps;
using gl::panby;
using gl::playing;
using gl::resetcamera;
using gl::setjoint;
using gl::showmodel;
using gl::zoomfactor;

namespace
{

constexpr int wheelsteps = 10;      // zoom steps per wheel click
constexpr int framespersecond = 30; // of the animations, as the DS plays them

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
    " - Space pauses and plays the animations",
    " - , and . step one frame back and forward",
    " - A shows the next joint animation",
    " - Esc and Q close the window",
    " - Home and End show the previous and next model",
};
const char* const filehelp = " - Page Up and Page Down show the previous and next model file";

enum class drag { none, orbit, zoom, pan };

// The animations' clock: while playing, the frame shown is `startframe` plus the frames of the
// time since `startms`, wrapped at the cycle of what plays.
struct player {
    bool playing = true;
    int startms = 0; // GLUT_ELAPSED_TIME when `startframe` was the frame
    int startframe = 0;
    int timer = 0; // the number of the timer that runs; a timer with another number is stale
};

struct window {
    std::unique_ptr<dscontext> gl;
    dsview view;
    int width = 512, height = 512;
    drag dragging = drag::none;
    int lastx = 0, lasty = 0;
    int zoomsteps = 0; // the zoom factor is zoomfactor(zoomsteps)
    bool oneframe = false;
    std::vector<animfile> files;   // the animation files of the file shown, which `view` plays
    std::string file;              // the file shown, for the title
    std::string texturesfrom;      // where its textures come from
    std::size_t at = 0, count = 1; // the file shown, from 0, of the files of the run
    viewloader load;
    std::string title; // as last set
    player play;
    bool open = true; // until the window is closed: then nothing may touch it
};

window* shown = nullptr;

// The window is still there: its close ends the main loop only after the callbacks already due,
// the playback timer's among them, and a GLUT call on a closed window ends the process.
bool alive()
{
    return shown && shown->open && glutGetWindow() != 0;
}

void redraw()
{
    if (alive()) glutPostRedisplay();
}

void closed()
{
    if (shown) shown->open = false;
}

void status(const char* what, bool on)
{
    std::printf("\t%s %s\n", what, on ? "ON" : "OFF");
    std::fflush(stdout);
}

void modelstatus()
{
    const scenemodel& m = shown->view.s.models[static_cast<std::size_t>(shown->view.model)];
    std::printf("\tModel %d '%s'\n", m.index, printable(m.name).c_str());
    std::fflush(stdout);
}

void say(const char* line)
{
    std::printf("\t%s\n", line);
    std::fflush(stdout);
}

void saidframe(const char* what)
{
    std::printf("\t%s%d\n", what, shown->view.frame);
    std::fflush(stdout);
}

void jointstatus()
{
    const dsview& v = shown->view;
    const modelanims* a = playing(v);
    if (v.joint < 0 || !a) {
        say("No joint animation: rest pose");
        return;
    }
    const jointanim& j = *a->joints[static_cast<std::size_t>(v.joint)];
    std::printf("\tJoint animation '%s', %s\n", printable(j.name).c_str(),
                core::counted(static_cast<std::size_t>(j.framecount), "frame", "frames").c_str());
    std::fflush(stdout);
}

// "tavrik-view: FILE, frame F" while animations play on the model shown, else "tavrik-view",
// or "tavrik-view: FILE" when there are several files.
void settitle()
{
    std::string title = "tavrik-view";
    const bool animated = playing(shown->view);
    if (animated || shown->count > 1) title += ": " + printable(shown->file);
    if (animated) title += ", frame " + std::to_string(shown->view.frame);
    if (title == shown->title || !alive()) return;
    shown->title = title;
    glutSetWindowTitle(title.c_str());
}

// The frame that the time since the clock started gives.
int clockframe()
{
    const player& p = shown->play;
    const std::int64_t elapsed = glutGet(GLUT_ELAPSED_TIME) - p.startms;
    const std::int64_t f = p.startframe + elapsed * framespersecond / 1000;
    const int cycle = framecycle(shown->view);
    return cycle > 0 ? static_cast<int>(f % cycle) : 0;
}

// Milliseconds from now to the next frame of the clock.
unsigned untilnextframe()
{
    const std::int64_t elapsed = glutGet(GLUT_ELAPSED_TIME) - shown->play.startms;
    const std::int64_t next = elapsed * framespersecond / 1000 + 1;
    const std::int64_t at = (next * 1000 + framespersecond - 1) / framespersecond;
    return static_cast<unsigned>(std::max<std::int64_t>(1, at - elapsed));
}

void tick(int timer)
{
    if (!alive() || timer != shown->play.timer || !shown->play.playing) return;
    const int f = clockframe();
    if (f != shown->view.frame) {
        shown->view.frame = f;
        settitle();
        redraw();
    }
    glutTimerFunc(untilnextframe(), tick, timer);
}

// The clock counts on from the frame shown now; a stopped clock's timer ends.
void restartclock()
{
    player& p = shown->play;
    p.startms = glutGet(GLUT_ELAPSED_TIME);
    p.startframe = shown->view.frame;
    ++p.timer;
    if (p.playing && playing(shown->view) && alive())
        glutTimerFunc(untilnextframe(), tick, p.timer);
    settitle();
}

// Space, `,`, `.` and A. False when no animation plays on the model shown.
bool playkey(unsigned char key)
{
    dsview& v = shown->view;
    player& p = shown->play;
    const modelanims* a = playing(v);
    if (!a) {
        say("No animation");
        return false;
    }
    if (key == 'a' || key == 'A') {
        const int next = v.joint + 1;
        setjoint(v, static_cast<std::size_t>(next) < a->joints.size() ? next : -1);
        restartclock();
        jointstatus();
        return true;
    }
    const bool wasplaying = p.playing;
    if (p.playing) {
        v.frame = clockframe();
        p.playing = false;
    } else if (key == ' ') {
        p.playing = true;
    }
    if (key == ',' || key == '.')
        v.frame = wrapframe(v.frame + (key == '.' ? 1 : -1), framecycle(v));
    restartclock();
    if (key == ' ')
        p.playing ? say("Playing") : saidframe("Paused at frame ");
    else
        saidframe(wasplaying ? "Paused at frame " : "Frame ");
    return true;
}

void display()
{
    if (!alive()) return;
    drawview(*shown->gl, shown->view, shown->width, shown->height);
    glutSwapBuffers();
    if (shown->oneframe) glutLeaveMainLoop();
}

void reshape(int width, int height)
{
    shown->width = width;
    shown->height = height;
    redraw();
}

void mouse(int button, int state, int x, int y)
{
    shown->lastx = x;
    shown->lasty = y;
    if (button == 3 || button == 4) { // the wheel: away zooms in
        if (state != GLUT_DOWN) return;
        shown->zoomsteps = std::clamp(shown->zoomsteps + (button == 3 ? -wheelsteps : wheelsteps),
                                      -maxzoomsteps, maxzoomsteps);
        shown->view.camera.zoom = zoomfactor(shown->zoomsteps);
        redraw();
        return;
    }
    const drag d = button == GLUT_LEFT_BUTTON     ? drag::orbit
                   : button == GLUT_RIGHT_BUTTON  ? drag::zoom
                   : button == GLUT_MIDDLE_BUTTON ? drag::pan
                                                  : drag::none;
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
        shown->zoomsteps = std::clamp(shown->zoomsteps + dy, -maxzoomsteps, maxzoomsteps);
        c.zoom = zoomfactor(shown->zoomsteps);
        break;
    case drag::pan:
        panby(c, dx, dy, shown->width, shown->height);
        break;
    case drag::none:
        return;
    }
    redraw();
}

bool flip(bool& flag)
{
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
        shown->zoomsteps = 0;
        say("View reset");
        break;
    case ' ':
    case ',':
    case '.':
    case 'A':
    case 'a':
        if (!playkey(key)) return;
        break;
    case 27: // Esc
    case 'Q':
    case 'q':
        glutLeaveMainLoop(); // the run ends as when the window is closed
        return;
    default:
        return;
    }
    redraw();
}

// The status lines of the file shown.
void filestatus()
{
    if (shown->count > 1)
        std::printf("\tFile %zu/%zu %s\n", shown->at + 1, shown->count,
                    printable(shown->file).c_str());
    for (const animfile& f : shown->files)
        std::printf("\tAnimation file %s\n", printable(f.path).c_str());
    if (!shown->texturesfrom.empty())
        std::printf("\ttextures from %s\n", printable(shown->texturesfrom).c_str());
    std::fflush(stdout);
}

// Shows `f`, file `at` of the run, from its first model.
void showfile(viewfile f, std::size_t at)
{
    startview(shown->view, std::move(f.s), 0, std::move(f.anims));
    shown->files = std::move(f.files);
    shown->file = std::move(f.path);
    shown->texturesfrom = std::move(f.texturesfrom);
    shown->at = at;
}

// Page Up and Page Down: the previous or next file that can be shown, wrapping. False when
// none other can.
bool stepfile(int step)
{
    const long n = static_cast<long>(shown->count);
    for (long tried = 1; tried < n; ++tried) {
        const auto k =
            static_cast<std::size_t>(((static_cast<long>(shown->at) + step * tried) % n + n) % n);
        if (std::optional<viewfile> f = shown->load(k)) {
            showfile(std::move(*f), k);
            filestatus();
            return true;
        }
    }
    return false;
}

void special(int key, int, int)
{
    const int count = static_cast<int>(shown->view.s.models.size());
    const int at = shown->view.model;
    if (key == GLUT_KEY_HOME)
        showmodel(shown->view, at - 1 < 0 ? count - 1 : at - 1);
    else if (key == GLUT_KEY_END)
        showmodel(shown->view, at + 1 >= count ? 0 : at + 1);
    else if ((key != GLUT_KEY_PAGE_UP && key != GLUT_KEY_PAGE_DOWN) || shown->count < 2 ||
             !stepfile(key == GLUT_KEY_PAGE_DOWN ? 1 : -1))
        return;
    shown->zoomsteps = 0;
    restartclock();
    modelstatus();
    if (playing(shown->view)) jointstatus();
    redraw();
}

} // namespace

int runviewwindow(viewfile first, std::size_t at, std::size_t count, const viewloader& load,
                  bool oneframe, const std::vector<std::string>& hide, gl::fit framing)
{
    int argc = 1;
    char name[] = "tavrik-view";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv); // the display was checked before: freeglut's failure ends the run
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(512, 512);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("tavrik-view");
    // closing the window returns from the main loop instead of ending the process
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);

    window w;
    std::string error;
    w.gl = makedscontext(error);
    if (!w.gl) {
        reporter{"tavrik-view"}.say(error);
        return 1;
    }
    w.oneframe = oneframe;
    w.view.hide = hide;
    w.view.framing = framing;
    w.count = count;
    w.load = load;
    w.title = "tavrik-view";
    shown = &w;
    showfile(std::move(first), at);
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special);
    glutCloseFunc(closed);
    for (const char* line : keyhelp)
        std::printf("%s\n", line);
    if (count > 1) std::printf("%s\n", filehelp);
    filestatus();
    modelstatus();
    if (playing(w.view)) jointstatus();
    restartclock();
    glutMainLoop();
    shown = nullptr;
    return 0;
}

} // namespace tavrik::programs
