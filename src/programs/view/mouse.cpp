// tavrik-view's mouse: the drags and the wheel move the camera; the panel, while shown, sees every
// button and move, and a press or the wheel over it is its alone. Called by the window's callbacks.
#include <GL/freeglut.h>
#include <imgui.h>
#include <imgui_impl_glut.h>

#include <algorithm>

#include "gl/ds/camera.h"
#include "programs/view/window.h"

namespace tavrik::programs::viewer
{

using gl::maxzoomsteps;
using gl::zoomfactor;

namespace
{

constexpr int wheelsteps = 10; // zoom steps per wheel click

} // namespace

void mouse(window& w, int button, int state, int x, int y)
{
    const bool forpanel = w.dragging == drag::none && overpanel(w, x, y);
    if (button == 3 || button == 4) { // the wheel: away zooms in, or scrolls the panel up
        if (state != GLUT_DOWN) return;
        if (forpanel) {
            ImGui::GetIO().MouseWheel += button == 3 ? 1.0f : -1.0f;
            settlepanel(w);
            return;
        }
        w.zoomsteps = std::clamp(w.zoomsteps + (button == 3 ? -wheelsteps : wheelsteps),
                                 -maxzoomsteps, maxzoomsteps);
        w.view.camera.zoom = zoomfactor(w.zoomsteps);
        redraw(w);
        return;
    }
    if (w.panel.shown) {
        // a press over the model still reaches the panel, which lets go of its filter box then
        topanel(w, {button, state, x, y});
        settlepanel(w);
        if (forpanel && state == GLUT_DOWN) return;
    }
    w.lastx = x;
    w.lasty = y;
    const drag d = button == GLUT_LEFT_BUTTON     ? drag::orbit
                   : button == GLUT_RIGHT_BUTTON  ? drag::zoom
                   : button == GLUT_MIDDLE_BUTTON ? drag::pan
                                                  : drag::none;
    if (state == GLUT_DOWN)
        w.dragging = d;
    else if (w.dragging == d)
        w.dragging = drag::none;
}

void motion(window& w, int x, int y)
{
    if (w.panel.shown) topanel(w, {-1, 0, x, y});
    const int dx = x - w.lastx, dy = y - w.lasty;
    w.lastx = x;
    w.lasty = y;
    gl::dscamera& c = w.view.camera;
    switch (w.dragging) {
    case drag::orbit:
        c.yaw += static_cast<float>(dx);
        c.pitch += static_cast<float>(dy);
        break;
    case drag::zoom:
        w.zoomsteps = std::clamp(w.zoomsteps + dy, -maxzoomsteps, maxzoomsteps);
        c.zoom = zoomfactor(w.zoomsteps);
        break;
    case drag::pan:
        gl::panby(c, dx, dy, areawidth(w), w.height);
        break;
    case drag::none:
        if (w.panel.shown) settlepanel(w); // a drag in the panel
        return;
    }
    redraw(w);
}

// The pointer moves with no button down: the panel lights what is under it, and outlines the
// node hovered; over the model nothing changes.
void passive(window& w, int x, int y)
{
    if (!w.panel.shown) return;
    topanel(w, {-1, 0, x, y});
    const bool over = overpanel(w, x, y);
    if (over || w.inpanel) settlepanel(w);
    w.inpanel = over;
}

} // namespace tavrik::programs::viewer
