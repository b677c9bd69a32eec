// runviewwindow: freeglut's window with the callbacks, which hand the one window shown to the
// handlers; the frame is the view's own, with the panel over its left side.
#include "programs/view/viewwindow.h"

#include <GL/freeglut.h>
#include <imgui.h>
#include <imgui_impl_glut.h>
#include <imgui_impl_opengl2.h>

#include <algorithm>

#include "gl/ds/play.h"
#include "programs/shared/report.h"
#include "programs/view/window.h"

namespace tavrik::programs
{

namespace viewer
{

namespace
{

window* shown = nullptr; // GLUT's callbacks take no window: the one this run shows

// What the panel's clicks ask is done after the frame, as the keys do it.
void display(window& w)
{
    if (!alive(w)) return;
    panelasks asks;
    if (w.panel.shown) asks = framepanel(w);
    gl::drawview(*w.gl, w.view, areawidth(w), w.height, arealeft(w));
    gl::drawguides(w.view, w.guides, areawidth(w), w.height);
    if (w.snapshot) {
        w.snapshot = false;
        savepicture(w);
    }
    if (w.panel.shown) {
        glViewport(0, 0, w.width, w.height);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    }
    glutSwapBuffers();
    if (w.oneframe) glutLeaveMainLoop();
    apply(w, asks);
    if (w.settle > 0) {
        --w.settle;
        redraw(w);
    }
}

void reshape(window& w, int width, int height)
{
    w.width = width;
    w.height = height;
    ImGui_ImplGLUT_ReshapeFunc(width, height);
    redraw(w);
}

} // namespace

bool alive(const window& w)
{
    return w.open && glutGetWindow() != 0;
}

void redraw(const window& w)
{
    if (alive(w)) glutPostRedisplay();
}

int arealeft(const window& w)
{
    return w.panel.shown ? std::min(panelwidthin(w.panel, static_cast<float>(w.width)), w.width - 1)
                         : 0;
}

int areawidth(const window& w)
{
    return std::max(1, w.width - arealeft(w));
}

void ontick(int timer)
{
    if (shown) tick(*shown, timer);
}

} // namespace viewer

int runviewwindow(viewfile first, std::size_t at, const std::vector<panelfile>& list,
                  const viewloader& load, bool oneframe, bool panel, const viewstart& start)
{
    using namespace viewer;
    int argc = 1;
    char name[] = "tavrik-view";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv); // the display was checked before: freeglut's failure ends the run
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    // the model keeps its 512 x 512 beside the panel
    glutInitWindowSize(512 + (panel ? panelwidth : 0), 512);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("tavrik-view");
    // closing the window returns from the main loop instead of ending the process
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);

    window w;
    std::string error;
    w.gl = gl::makedscontext(error);
    if (!w.gl) {
        reporter{"tavrik-view"}.say(error);
        return 1;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr; // nothing written beside the files
    ImGui::StyleColorsDark();
    ImGui_ImplGLUT_Init();
    ImGui_ImplOpenGL2_Init();
    w.oneframe = oneframe;
    w.view.hide = start.hide;
    w.view.framing = start.framing;
    w.view.settings = start.settings;
    w.count = list.size();
    w.list = &list;
    w.load = load;
    w.title = "tavrik-view";
    w.panel.shown = panel;
    w.width = 512 + (panel ? panelwidth : 0);
    ImGui_ImplGLUT_ReshapeFunc(w.width, w.height);
    w.settle = 2; // the panel's layout settles over its first frames
    shown = &w;
    showfile(w, std::move(first), at);
    glutDisplayFunc([] {
        if (shown) display(*shown);
    });
    glutReshapeFunc([](int width, int height) { reshape(*shown, width, height); });
    glutMouseFunc([](int button, int state, int x, int y) { mouse(*shown, button, state, x, y); });
    glutMotionFunc([](int x, int y) { motion(*shown, x, y); });
    glutPassiveMotionFunc([](int x, int y) { passive(*shown, x, y); });
    glutKeyboardFunc([](unsigned char key, int x, int y) { keyboard(*shown, key, x, y); });
    glutKeyboardUpFunc([](unsigned char key, int x, int y) { keyboardup(*shown, key, x, y); });
    glutSpecialFunc([](int key, int x, int y) { special(*shown, key, x, y); });
    glutSpecialUpFunc([](int key, int x, int y) { specialup(*shown, key, x, y); });
    glutCloseFunc([] {
        if (shown) shown->open = false;
    });
    printkeys(w);
    filestatus(w);
    modelstatus(w);
    if (gl::playing(w.view)) jointstatus(w);
    warninvisible(w);
    restartclock(w);
    glutMainLoop();
    shown = nullptr;
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplGLUT_Shutdown();
    ImGui::DestroyContext();
    return 0;
}

} // namespace tavrik::programs
