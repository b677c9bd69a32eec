// The panel in tavrik-view's window: where it takes the pointer and the keys, its part of each
// frame, and what its clicks ask, done as the keys do it. Called by the window's callbacks.
#include <GL/freeglut.h>
#include <imgui.h>
#include <imgui_impl_glut.h>
#include <imgui_impl_opengl2.h>

#include <cmath>
#include <cstdio>

#include "ds/anim/evaluate.h"
#include "ds/scene/stream.h"
#include "gl/ds/play.h"
#include "programs/view/window.h"

namespace tavrik::programs::viewer
{

using gl::playing;

namespace
{

// Starts or stops the animations as the panel's checkboxes say; with none left the model goes
// back to its rest pose and materials.
void chooseanims(window& w)
{
    gl::dsview& v = w.view;
    const std::size_t i = static_cast<std::size_t>(v.model);
    if (i >= w.bound.size()) return;
    v.anims[i] = playingonly(w.bound[i], w.panel.off);
    v.meshview.reset();
    if (!playing(v)) {
        ds::scenemodel& m = v.s.models[i];
        m.materials = w.bound[i].rest;
        ds::runstream(m, ds::restpose(m), gl::viewmatrix(v.camera), v.s.textures);
        v.frame = 0;
    }
    if (v.framing == gl::fit::all) { // what is swept is what plays now
        gl::sweep(v);
        gl::refit(v);
    }
    restartclock(w);
}

void give(window& w, const pointerevent& e)
{
    if (e.key >= 0) {
        keyevent(w, e);
        return;
    }
    if (e.button < 0) {
        ImGui_ImplGLUT_MotionFunc(e.x, e.y);
        return;
    }
    ImGui_ImplGLUT_MouseFunc(e.button, e.state, e.x, e.y);
    w.unseen = true;
}

} // namespace

bool overpanel(const window& w, int x, int y)
{
    const panelstate& p = w.panel;
    const float* b = p.texturebox;
    return p.shown && (x < panelwidthin(p, static_cast<float>(w.width)) + edgegrab ||
                       (x >= b[0] && y >= b[1] && x < b[0] + b[2] && y < b[1] + b[3]));
}

void settlepanel(window& w)
{
    w.settle = 2;
    redraw(w);
}

void topanel(window& w, const pointerevent& e)
{
    if (w.unseen || !w.held.empty())
        w.held.push_back(e);
    else
        give(w, e);
}

bool holdkey(window& w, const pointerevent& e)
{
    if (!w.panel.shown || (!w.unseen && w.held.empty())) return false;
    w.held.push_back(e);
    return true;
}

bool typing(const window& w)
{
    return w.panel.shown && ImGui::GetIO().WantTextInput;
}

panelasks framepanel(window& w)
{
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGLUT_NewFrame();
    const ds::modelanims* all = static_cast<std::size_t>(w.view.model) < w.bound.size()
                                    ? &w.bound[static_cast<std::size_t>(w.view.model)]
                                    : nullptr;
    // what is bound, so that animations stopped in the panel can be started again
    const bool any = all && ds::anybound(*all);
    const panelasks asks = drawpanel(
        w.panel, {*w.list, w.at, w.texturesfrom, any ? all : nullptr, w.play.playing, w.guides},
        w.view);
    ImGui::Render();
    // the pointer's shape over the panel's edge, which this Dear ImGui backend leaves alone
    const int cursor = ImGui::GetMouseCursor() == ImGuiMouseCursor_ResizeEW ? GLUT_CURSOR_LEFT_RIGHT
                                                                            : GLUT_CURSOR_INHERIT;
    if (cursor != w.cursor) glutSetCursor(cursor);
    w.cursor = cursor;
    // what was held, up to the next button, for the next frame
    w.unseen = false;
    if (!w.held.empty()) w.settle = 2;
    while (!w.held.empty() && !w.unseen) {
        give(w, w.held.front());
        w.held.pop_front();
    }
    return asks;
}

void apply(window& w, const panelasks& asks)
{
    gl::dsview& v = w.view;
    player& p = w.play;
    for (char key : asks.keys)
        press(w, static_cast<unsigned char>(key));
    if (asks.file >= 0 && static_cast<std::size_t>(asks.file) < w.count) {
        if (openfile(w, static_cast<std::size_t>(asks.file))) newmodel(w);
        return;
    }
    if (asks.model >= 0) {
        gl::showmodel(v, asks.model);
        newmodel(w);
    }
    if (asks.joint != -2 && playing(v)) {
        gl::setjoint(v, asks.joint);
        restartclock(w);
        jointstatus(w);
        redraw(w);
    }
    if (asks.anims) {
        chooseanims(w);
        redraw(w);
    }
    if (asks.frame >= 0 && playing(v)) {
        if (p.playing) w.wasplaying = true;
        p.playing = false;
        v.frame = ds::wrapframe(asks.frame, gl::framecycle(v));
        restartclock(w);
        if (asks.settled) {
            saidframe(w, w.wasplaying ? "Paused at frame " : "Frame ");
            w.wasplaying = false;
        }
        redraw(w);
    }
    if (asks.speed) {
        if (p.playing) v.frame = clockframe(w);
        // in hundredths, as the slider shows it
        p.speed = w.panel.speed = std::round(w.panel.speed * 100) / 100;
        restartclock(w);
        std::printf("\tSpeed %gx\n", static_cast<double>(p.speed));
        std::fflush(stdout);
    }
    if (asks.alphazero) {
        const bool wire = v.settings.alpha0 == ds::alphazero::hidden;
        gl::setalphazero(v, wire ? ds::alphazero::wire : ds::alphazero::hidden);
        status("Edges at alpha 0", wire);
    }
    if (asks.framing && *asks.framing != v.framing) {
        v.framing = *asks.framing;
        gl::sweep(v);
        gl::refit(v);
        say(v.framing == gl::fit::all ? "Framing every frame" : "Framing the rest pose");
    }
    if (asks.hidden || asks.alphazero || asks.framing) redraw(w);
}

} // namespace tavrik::programs::viewer
