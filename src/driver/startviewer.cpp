// The viewer's start-up: the GLUT window and its callbacks, the GL state, the texture pass,
// the key help and the main loop; called by main.
#include "driver/startviewer.h"

#include <GL/freeglut.h>

#include "formats/trace.h"
#include "render/display.h"
#include "texture/maketexture.h"
#include "viewer/handlers.h"
#include "viewer/state.h"

namespace {

const char* const equalsline =
    "===================================================================";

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

void listpolys(const modelinfo& m)
{
    for (std::size_t i = 0; i < m.polys.size(); ++i) {
        const polyinfo& p = m.polys[i];
        if (p.matid == -1) continue;
        if (p.matid < 0 || static_cast<std::size_t>(p.matid) >= m.mats.size()) {
            trace("poly %zu '%s': matid = %d, no such material\n", i, p.name.c_str(), p.matid);
            continue;
        }
        const matinfo& mat = m.mats[p.matid];
        trace("poly %zu '%s': matid = %d, texname = '%s', palname = '%s'\n", i, p.name.c_str(),
              p.matid, mat.texname.c_str(), mat.palname.c_str());
    }
}

} // namespace

void setglstate()
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_ALPHA_TEST);
    glClearColor(0.2f, 0.2f, 0.2f, 0.0f);
}

void texturepass(tables& t)
{
    if (!t.textures) return;
    traceline(equalsline);
    for (modelinfo& m : t.models) {
        maketexture(m);
        listpolys(m);
    }
    traceline(equalsline);
}

void printkeyhelp()
{
    for (const char* line : keyhelp)
        traceline(line);
}

int startviewer(int argc, char** argv, tables& t)
{
    loaded = &t;
    trace("Enteing OpenGL...\n");
    // the dump comes out before anything freeglut reports on standard error (without a display
    // it ends the process with status 1)
    traceflush();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(512, 512);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("tavrik");
    // closing the window returns from the main loop instead of ending the process
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutDisplayFunc(display);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special);
    setglstate();
    texturepass(t);
    printkeyhelp();
    traceflush();
    glutMainLoop();

    loaded = nullptr;
    t.models.clear();
    t.models.shrink_to_fit();
    t.textures.reset();
    return 0;
}
