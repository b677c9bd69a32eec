// The input handlers: they change the viewer state and the GL state it mirrors, print a status
// line and ask for a redraw. Called by tavrik's window loop.
#include "programs/tavrik/handlers.h"

#include <GL/freeglut.h>

#include <algorithm>

#include "gl/classic/setup.h"

namespace tavrik::programs
{

namespace
{

// Prints a switch's status line and flushes it, so that a piped run shows it at once.
void report(const viewer& w, const char* what, int flag)
{
    core::trace(w.out, "\t%s %s\n", what, flag ? "ON" : "OFF");
    core::traceflush(w.out);
}

int toggle(int& flag)
{
    flag = flag ? 0 : 1;
    return flag;
}

int modelcount(const classic::viewerstate& v)
{
    return v.loaded ? static_cast<int>(v.loaded->models.size()) : 0;
}

int polycount(const classic::viewerstate& v)
{
    return static_cast<int>(v.loaded->models[v.curmodel].polys.size());
}

// After a change of model: a polygon index beyond the new model's polygons becomes its last one
// (-1 when it has none), and a -1 left by a model without polygons becomes 0 when this one has
// some.
void clamppoly(classic::viewerstate& v)
{
    int n = polycount(v);
    if (v.curpoly >= n) v.curpoly = n - 1;
    if (v.curpoly < 0 && n > 0) v.curpoly = 0;
}

void modelstatus(const viewer& w)
{
    const classic::viewerstate& v = w.state;
    if (v.polymode)
        core::trace(w.out, "\tModel %d Polygon %d\n", v.curmodel, v.curpoly);
    else
        core::trace(w.out, "\tModel %d\n", v.curmodel);
    core::traceflush(w.out);
}

} // namespace

void mouse(viewer& w, int button, int state, int x, int y)
{
    classic::viewerstate& v = w.state;
    v.lastx = x;
    v.lasty = y;
    if (button == GLUT_RIGHT_BUTTON)
        v.zooming = state == GLUT_DOWN;
    else if (button == GLUT_LEFT_BUTTON)
        v.rotating = state == GLUT_DOWN;
}

void motion(viewer& w, int x, int y)
{
    classic::viewerstate& v = w.state;
    int dx = x - v.lastx, dy = y - v.lasty;
    if (v.rotating && (dx || dy)) {
        v.roty += dx;
        v.rotx += dy;
        if (v.rotx > 360 || v.rotx < -360) v.rotx = 0;
        w.redraw();
    }
    if (v.zooming) {
        v.zoom += dy * 0.01f;
        if (v.zoom < 0) v.zoom = 0;
        w.redraw();
    }
    v.lastx = x;
    v.lasty = y;
}

void keyboard(viewer& w, unsigned char key, int, int)
{
    classic::viewerstate& v = w.state;
    switch (key) {
    case 'B':
    case 'b':
        report(w, "Culling", toggle(v.culling));
        if (v.culling)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        break;
    case 'C':
    case 'c':
        report(w, "Colouring", toggle(v.colouring));
        break;
    case 'F':
    case 'f':
        report(w, "Texture Filtering", toggle(v.filtering));
        gl::setfilters(v.loaded, v.filtering);
        break;
    case 'P':
    case 'p':
        report(w, "Polygon Mode", toggle(v.polymode));
        break;
    case 'T':
    case 't':
        report(w, "Texturing", toggle(v.texturing));
        break;
    case 'V':
    case 'v':
        v.polymode = toggle(v.vertexmode);
        report(w, "Vertex Mode", v.vertexmode);
        report(w, "Polygon Mode", v.polymode);
        break;
    case 'W':
    case 'w':
        report(w, "Wireframe", toggle(v.wireframe));
        glPolygonMode(GL_FRONT_AND_BACK, v.wireframe ? GL_LINE : GL_FILL);
        break;
    default:
        return;
    }
    w.redraw();
}

void special(viewer& w, int key, int, int)
{
    classic::viewerstate& v = w.state;
    switch (key) {
    case GLUT_KEY_F1:
    case GLUT_KEY_F2:
        if (!v.vertexmode) return;
        v.curvertex = key == GLUT_KEY_F1 ? v.curvertex + 1 : std::max(v.curvertex - 1, 0);
        core::trace(w.out, "\tModel %d Polygon %d Vertex %d\n", v.curmodel, v.curpoly, v.curvertex);
        core::traceflush(w.out);
        break;
    case GLUT_KEY_F5:
        toggle(v.showaxes);
        break;
    case GLUT_KEY_PAGE_UP:
    case GLUT_KEY_PAGE_DOWN:
        // Without a model there is nothing to step through.
        if (!v.polymode || modelcount(v) == 0) return;
        if (polycount(v) == 0)
            v.curpoly = -1;
        else if (key == GLUT_KEY_PAGE_UP)
            v.curpoly = v.curpoly - 1 < 0 ? polycount(v) - 1 : v.curpoly - 1;
        else
            v.curpoly = v.curpoly + 1 >= polycount(v) ? 0 : v.curpoly + 1;
        core::trace(w.out, "\tModel %d Polygon %d\n", v.curmodel, v.curpoly);
        core::traceflush(w.out);
        break;
    case GLUT_KEY_HOME:
    case GLUT_KEY_END:
        if (modelcount(v) == 0) return;
        if (key == GLUT_KEY_HOME)
            v.curmodel = v.curmodel - 1 < 0 ? modelcount(v) - 1 : v.curmodel - 1;
        else
            v.curmodel = v.curmodel + 1 >= modelcount(v) ? 0 : v.curmodel + 1;
        clamppoly(v);
        modelstatus(w);
        break;
    default:
        return;
    }
    w.redraw();
}

} // namespace tavrik::programs
