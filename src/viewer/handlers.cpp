// The input handlers: they change the viewer state and the GL state it mirrors, print a status
// line and ask for a redraw. Registered by startviewer.
#include "viewer/handlers.h"

#include <GL/freeglut.h>

#include <algorithm>

#include "formats/trace.h"
#include "viewer/state.h"

void (*requestredraw)() = glutPostRedisplay;

namespace {

// Prints a switch's status line and flushes it, so that a piped run shows it at once.
void report(const char* what, int flag)
{
    trace("\t%s %s\n", what, flag ? "ON" : "OFF");
    traceflush();
}

int toggle(int& flag)
{
    flag = flag ? 0 : 1;
    return flag;
}

int modelcount()
{
    return loaded ? static_cast<int>(loaded->models.size()) : 0;
}

int polycount()
{
    return static_cast<int>(loaded->models[curmodel].polys.size());
}

} // namespace

int lasttexname(const tables& t)
{
    int last = t.texcount;
    for (const modelinfo& m : t.models)
        last = std::max(last, static_cast<int>(m.mats.size()));
    return t.textures ? last : 0;
}

void setfilters(int on)
{
    GLint filter = on ? GL_LINEAR : GL_NEAREST;
    int last = loaded ? lasttexname(*loaded) : 0;
    for (int name = 1; name <= last; ++name) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
}

namespace {

// After a change of model: a polygon index beyond the new model's polygons becomes its last one
// (-1 when it has none), and a -1 left by a model without polygons becomes 0 when this one has
// some.
void clamppoly()
{
    int n = polycount();
    if (curpoly >= n) curpoly = n - 1;
    if (curpoly < 0 && n > 0) curpoly = 0;
}

void modelstatus()
{
    if (polymode)
        trace("\tModel %d Polygon %d\n", curmodel, curpoly);
    else
        trace("\tModel %d\n", curmodel);
    traceflush();
}

} // namespace

void mouse(int button, int state, int x, int y)
{
    lastx = x;
    lasty = y;
    if (button == GLUT_RIGHT_BUTTON)
        zooming = state == GLUT_DOWN;
    else if (button == GLUT_LEFT_BUTTON)
        rotating = state == GLUT_DOWN;
}

void motion(int x, int y)
{
    int dx = x - lastx, dy = y - lasty;
    if (rotating && (dx || dy)) {
        roty += dx;
        rotx += dy;
        if (rotx > 360 || rotx < -360) rotx = 0;
        requestredraw();
    }
    if (zooming) {
        zoom += dy * 0.01f;
        if (zoom < 0) zoom = 0;
        requestredraw();
    }
    lastx = x;
    lasty = y;
}

void keyboard(unsigned char key, int, int)
{
    switch (key) {
    case 'B':
    case 'b':
        report("Culling", toggle(culling));
        if (culling)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        break;
    case 'C':
    case 'c':
        report("Colouring", toggle(colouring));
        break;
    case 'F':
    case 'f':
        report("Texture Filtering", toggle(filtering));
        setfilters(filtering);
        break;
    case 'P':
    case 'p':
        report("Polygon Mode", toggle(polymode));
        break;
    case 'T':
    case 't':
        report("Texturing", toggle(texturing));
        break;
    case 'V':
    case 'v':
        polymode = toggle(vertexmode);
        report("Vertex Mode", vertexmode);
        report("Polygon Mode", polymode);
        break;
    case 'W':
    case 'w':
        report("Wireframe", toggle(wireframe));
        glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
        break;
    default:
        return;
    }
    requestredraw();
}

void special(int key, int, int)
{
    switch (key) {
    case GLUT_KEY_F1:
    case GLUT_KEY_F2:
        if (!vertexmode) return;
        curvertex = key == GLUT_KEY_F1 ? curvertex + 1 : std::max(curvertex - 1, 0);
        trace("\tModel %d Polygon %d Vertex %d\n", curmodel, curpoly, curvertex);
        traceflush();
        break;
    case GLUT_KEY_F5:
        toggle(showaxes);
        break;
    case GLUT_KEY_PAGE_UP:
    case GLUT_KEY_PAGE_DOWN:
        // Without a model there is nothing to step through.
        if (!polymode || modelcount() == 0) return;
        if (polycount() == 0)
            curpoly = -1;
        else if (key == GLUT_KEY_PAGE_UP)
            curpoly = curpoly - 1 < 0 ? polycount() - 1 : curpoly - 1;
        else
            curpoly = curpoly + 1 >= polycount() ? 0 : curpoly + 1;
        trace("\tModel %d Polygon %d\n", curmodel, curpoly);
        traceflush();
        break;
    case GLUT_KEY_HOME:
    case GLUT_KEY_END:
        if (modelcount() == 0) return;
        if (key == GLUT_KEY_HOME)
            curmodel = curmodel - 1 < 0 ? modelcount() - 1 : curmodel - 1;
        else
            curmodel = curmodel + 1 >= modelcount() ? 0 : curmodel + 1;
        clamppoly();
        modelstatus();
        break;
    default:
        return;
    }
    requestredraw();
}
