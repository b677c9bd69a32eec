// tavrik-view's window record and the handlers that share it: the keys, the mouse, the playback
// clock, the files and models shown, the panel's frame and the status lines.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ds/scene/animate.h"
#include "gl/ds/context.h"
#include "gl/ds/guides.h"
#include "gl/ds/view.h"
#include "programs/view/panel.h"
#include "programs/view/viewwindow.h"

namespace tavrik::programs::viewer
{

enum class drag { none, orbit, zoom, pan };

// The animations' clock: while playing, the frame shown is `startframe` plus the frames of the
// time since `startms` at `speed` times 30 a second, wrapped at the cycle of what plays.
struct player {
    bool playing = true;
    float speed = 1;
    int startms = 0; // GLUT_ELAPSED_TIME when `startframe` was the frame
    int startframe = 0;
    int timer = 0; // the number of the timer that runs; a timer with another number is stale
};

// What the pointer or a key did, for the panel.
struct pointerevent {
    int button = -1; // a GLUT button; -1: a move or a key
    int state = 0;   // GLUT_DOWN or GLUT_UP; for a key, GLUT's modifiers
    int x = 0, y = 0;
    int key = -1;       // a key instead: its character, or a special key plus 256
    bool keyup = false; // the key let go
};

struct window {
    std::unique_ptr<gl::dscontext> gl;
    gl::dsview view;
    int width = 512, height = 512;
    drag dragging = drag::none;
    int lastx = 0, lasty = 0;
    int zoomsteps = 0;     // the zoom factor is zoomfactor(zoomsteps)
    gl::guides guides;     // G and J
    bool snapshot = false; // S was pressed: the next frame drawn is saved
    bool oneframe = false;
    std::vector<ds::animfile> files;   // the animation files of the file shown, which `view` plays
    std::vector<ds::modelanims> bound; // every animation bound to each model, started or not
    std::string file;                  // the file shown, for the title
    std::string texturesfrom;          // where its textures come from
    std::size_t at = 0, count = 1;     // the file shown, from 0, of the files of the run
    viewloader load;
    std::string title; // as last set
    player play;
    bool open = true; // until the window is closed: then nothing may touch it
    const std::vector<panelfile>* list = nullptr; // the files of the run
    panelstate panel;
    int settle = 0;          // frames still to draw for the panel to take in the last input
    bool wasplaying = false; // the clock ran when the timeline's drag began
    bool inpanel = false;    // the pointer was over the panel when it last moved
    int cursor = -1;         // the pointer's shape (a GLUT cursor) as last set; -1: none yet
    // this Dear ImGui reads the pointer and the keys once a frame: a button or a key typed into
    // the panel is the last thing it is given before its next frame, and what follows waits,
    // the keys too, so that a key typed after a click on the filter box goes where it sends it
    bool unseen = false;           // one was given since the panel's last frame
    std::deque<pointerevent> held; // what the pointer and the keys did since, in order
};

// viewwindow.cpp: the window itself
// The window is still there: its close ends the main loop only after the callbacks already due,
// the playback timer's among them, and a GLUT call on a closed window ends the process.
bool alive(const window& w);
void redraw(const window& w);
// Where the model is drawn: the window right of the panel.
int arealeft(const window& w);
int areawidth(const window& w);
// The playback timer's callback, on the window shown.
void ontick(int timer);

// keys.cpp
void printkeys(const window& w);
// A key for the view, pressed or asked for by the panel.
void press(window& w, unsigned char key);
void keyboard(window& w, unsigned char key, int x, int y);
void keyboardup(window& w, unsigned char key, int x, int y);
void special(window& w, int key, int x, int y);
void specialup(window& w, int key, int x, int y);
// A key's event, to the panel while its filter box is typed in, else to the view.
void keyevent(window& w, const pointerevent& e);

// mouse.cpp
void mouse(window& w, int button, int state, int x, int y);
void motion(window& w, int x, int y);
void passive(window& w, int x, int y);

// clock.cpp
// The frame that the time since the clock started gives.
int clockframe(const window& w);
void tick(window& w, int timer);
// The clock counts on from the frame shown now; a stopped clock's timer ends.
void restartclock(window& w);
// Space, `,`, `.` and A. False when no animation plays on the model shown.
bool playkey(window& w, unsigned char key);

// stepping.cpp
// Shows `f`, file `at` of the run, from its first model.
void showfile(window& w, viewfile f, std::size_t at);
// Shows file k of the run and prints its lines. False when it cannot be shown.
bool openfile(window& w, std::size_t k);
// Page Up and Page Down: the previous or next file that can be shown, wrapping. False when
// none other can.
bool stepfile(window& w, int step);
// Home and End: the previous or next model of the file, wrapping.
void stepmodel(window& w, int step);
// After another model or file: the camera and clock afresh, every animation started again, and
// the lines that say what is shown.
void newmodel(window& w);

// panelframe.cpp
// The panel's part of the window, or the texture it shows large.
bool overpanel(const window& w, int x, int y);
// The panel takes in input over a frame or two.
void settlepanel(window& w);
// Gives the panel what the pointer did, or holds it until the panel's next frame has seen the
// button given before.
void topanel(window& w, const pointerevent& e);
// Holds a key's event behind what the panel has not seen yet; false when it can be taken now.
bool holdkey(window& w, const pointerevent& e);
// The panel takes the keys while its filter box is typed in.
bool typing(const window& w);
// The panel of this frame, up to ImGui::Render; what its clicks ask.
panelasks framepanel(window& w);
// What the panel's clicks asked in the last frame, as the keys would do it.
void apply(window& w, const panelasks& asks);

// saving.cpp: S, E and X, each with its line, or a line on standard error when the file cannot
// be written; in the current folder
// The model's area of the frame just drawn, as tavrik-view-N.png.
void savepicture(const window& w);
// The model shown as tavrik-view-N.glb, as tavrik-gltf exports it, with the animations that play.
void savegltf(const window& w);
// The texture shown large as tavrik-view-texture-N.png; a line saying there is none otherwise.
void savetexture(const window& w);

// lines.cpp: the status lines on standard output, and the title
void status(const char* what, bool on);
void say(const char* line);
void saidframe(const window& w, const char* what);
void modelstatus(const window& w);
// One warning line on standard error when the model shown draws nothing visible.
void warninvisible(window& w);
void jointstatus(const window& w);
// The status lines of the file shown.
void filestatus(const window& w);
// "tavrik-view: FILE, frame F" while animations play on the model shown, else "tavrik-view",
// or "tavrik-view: FILE" when there are several files.
void settitle(window& w);

} // namespace tavrik::programs::viewer
