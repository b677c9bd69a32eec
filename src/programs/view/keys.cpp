// tavrik-view's keys: each changes the view, prints its status line at once and asks for a
// frame; the panel takes them while its filter box is typed in, and keys typed before it has
// seen a click wait behind that click. Called by the window's callbacks.
#include <GL/freeglut.h>
#include <imgui.h>

#include <cstdio>

#include "gl/ds/view.h"
#include "programs/view/window.h"

namespace tavrik::programs::viewer
{

namespace
{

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
    " - G toggles the grid, J the joints",
    " - S saves the picture, E the model as glTF, X the texture shown large",
    " - Space pauses and plays the animations",
    " - , and . step one frame back and forward",
    " - A shows the next joint animation",
    " - Tab hides and shows the panel",
    " - Esc and Q close the window",
    " - Home and End show the previous and next model",
};
// Kept apart from the list above because these keys act only when there is more than one file.
const char* const filehelp = " - Page Up and Page Down show the previous and next model file";

// Returns the flag's new value, so the status line tells the state after the key.
bool flip(bool& flag)
{
    flag = !flag;
    return flag;
}

} // namespace

void printkeys(const window& w)
{
    for (const char* line : keyhelp)
        std::printf("%s\n", line);
    if (w.count > 1) std::printf("%s\n", filehelp);
}

void press(window& w, unsigned char key)
{
    gl::drawsettings& s = w.view.settings;
    switch (key) {
    case '\t':
        status("Panel", flip(w.panel.shown));
        if (w.panel.shown) settlepanel(w);
        if (!w.panel.shown && w.cursor != GLUT_CURSOR_INHERIT) { // it was over the edge
            glutSetCursor(GLUT_CURSOR_INHERIT);
            w.cursor = GLUT_CURSOR_INHERIT;
        }
        break;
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
    case 'G':
    case 'g':
        status("Grid", flip(w.guides.grid));
        break;
    case 'J':
    case 'j':
        status("Joints", flip(w.guides.joints));
        break;
    case 'S':
    case 's':
        w.snapshot = true; // once the frame is drawn
        break;
    case 'E':
    case 'e':
        savegltf(w);
        return;
    case 'X':
    case 'x':
        savetexture(w);
        return;
    case 'R':
    case 'r':
        gl::resetcamera(w.view);
        w.zoomsteps = 0;
        say("View reset");
        break;
    case ' ':
    case ',':
    case '.':
    case 'A':
    case 'a':
        if (!playkey(w, key)) return;
        break;
    case 27: // Esc
    case 'Q':
    case 'q':
        glutLeaveMainLoop(); // the run ends as when the window is closed
        return;
    default:
        return;
    }
    redraw(w);
}

namespace
{

// What Dear ImGui's GLUT backend does with a key, from the event as it came: the modifiers were
// taken in its callback, the only place where GLUT gives them.
void givekey(const pointerevent& e)
{
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = (e.state & GLUT_ACTIVE_CTRL) != 0;
    io.KeyShift = (e.state & GLUT_ACTIVE_SHIFT) != 0;
    io.KeyAlt = (e.state & GLUT_ACTIVE_ALT) != 0;
    const bool down = !e.keyup;
    if (e.key >= 256) { // a special key
        if (e.key < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[e.key] = down;
        return;
    }
    if (down && e.key >= 32) io.AddInputCharacter(static_cast<unsigned>(e.key));
    io.KeysDown[e.key] = down;
    // a letter in both cases, and GLUT's Ctrl+A to Ctrl+Z (1 to 26) as their letters
    const int lower = e.key >= 1 && e.key <= 26      ? e.key - 1 + 'a'
                      : e.key >= 'A' && e.key <= 'Z' ? e.key - 'A' + 'a'
                                                     : e.key;
    if (lower >= 'a' && lower <= 'z') io.KeysDown[lower] = io.KeysDown[lower - 'a' + 'A'] = down;
}

} // namespace

void keyevent(window& w, const pointerevent& e)
{
    if (e.keyup) {
        if (w.panel.shown) givekey(e);
        return;
    }
    // other keys stay away from the panel, where Tab would move into the filter box
    if (typing(w)) {
        givekey(e);
        w.unseen = true; // its release waits for the frame that sees it pressed
        settlepanel(w);
        return;
    }
    const int key = e.key >= 256 ? e.key - 256 : e.key;
    if (e.key < 256) {
        press(w, static_cast<unsigned char>(key));
        return;
    }
    if (key == GLUT_KEY_HOME)
        stepmodel(w, -1);
    else if (key == GLUT_KEY_END)
        stepmodel(w, 1);
    else if ((key != GLUT_KEY_PAGE_UP && key != GLUT_KEY_PAGE_DOWN) || w.count < 2 ||
             !stepfile(w, key == GLUT_KEY_PAGE_DOWN ? 1 : -1))
        return;
    newmodel(w);
}

void keyboard(window& w, unsigned char key, int x, int y)
{
    const pointerevent e{-1, glutGetModifiers(), x, y, key};
    if (!holdkey(w, e)) keyevent(w, e);
}

void keyboardup(window& w, unsigned char key, int x, int y)
{
    const pointerevent e{-1, glutGetModifiers(), x, y, key, true};
    if (!holdkey(w, e)) keyevent(w, e);
}

void special(window& w, int key, int x, int y)
{
    const pointerevent e{-1, glutGetModifiers(), x, y, key + 256};
    if (!holdkey(w, e)) keyevent(w, e);
}

void specialup(window& w, int key, int x, int y)
{
    const pointerevent e{-1, glutGetModifiers(), x, y, key + 256, true};
    if (!holdkey(w, e)) keyevent(w, e);
}

} // namespace tavrik::programs::viewer
