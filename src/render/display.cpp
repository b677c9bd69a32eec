// The display callback: projection and camera from the viewer state, the axes, and the
// two passes that draw the current model.
#include "render/display.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>

#include "render/drawlist.h"
#include "render/letters.h"
#include "render/matrix.h"
#include "viewer/state.h"

namespace
{

const modelinfo* currentmodel()
{
    if (!loaded || curmodel < 0 || std::size_t(curmodel) >= loaded->models.size()) return nullptr;
    return &loaded->models[curmodel];
}

void drawaxes()
{
    glBindTexture(GL_TEXTURE_2D, 0);
    // clang-format off
    glBegin(GL_LINES);
        glColor3f(1, 1, 1);
        glVertex3f(0, 0, 0);
        glVertex3f(1, 0, 0);
        glVertex3f(0, 0, 0);
        glVertex3f(0, 1, 0);
        glVertex3f(0, 0, 0);
        glVertex3f(0, 0, 1);
    glEnd();
    // clang-format on
    glRasterPos3f(1, 0, 0);
    drawletter('X');
    glRasterPos3f(0, 1, 0);
    drawletter('Y');
    glRasterPos3f(0, 0, 1);
    drawletter('Z');
}

void objectpass(const modelinfo& m)
{
    // Slots that no object stores must not keep what an earlier frame or model left, nor
    // the zero matrix: they start as the camera matrix that the first object starts from.
    matrix camera;
    glGetFloatv(GL_MODELVIEW_MATRIX, camera.data());
    matrixstack.fill(camera);
    for (const objinfo& o : m.objs) {
        if (isslot(o.restoreslot)) glLoadMatrixf(matrixstack[o.restoreslot].data());
        if (!isslot(o.storeslot)) continue;
        if (o.hastrans) glTranslatef(o.trans[0], o.trans[1], o.trans[2]);
        if (o.haspivot) {
            matrix p;
            pivotmatrix(p, unsigned(o.pivot), unsigned(o.neg), o.pa, o.pb);
            glMultMatrixf(p.data());
        }
        glGetFloatv(GL_MODELVIEW_MATRIX, matrixstack[o.storeslot].data());
    }
    glLoadIdentity();
}

// texels to OpenGL's 0..1 range; a mirrored texture is twice as wide or high as one repeat
float texscale(int size, bool mirrored)
{
    if (size <= 0) return 1.0f;
    return (mirrored ? 2.0f : 1.0f) / float(size);
}

void drawpoly(const modelinfo& m, const polyinfo& p)
{
    // A material that received no texture draws untextured: its name may still hold the image
    // of another model's material of the same index, since every model names its textures from 1.
    const matinfo* mat =
        p.matid >= 0 && std::size_t(p.matid) < m.mats.size() ? &m.mats[p.matid] : nullptr;
    if (texturing && !wireframe && loaded->textures && mat && mat->format != 0) {
        glBindTexture(GL_TEXTURE_2D, GLuint(p.matid + 1));
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(texscale(mat->width, mat->repeat == 7), texscale(mat->height, mat->repeat == 11),
                 1.0f);
    } else {
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (!colouring) glColor3f(1, 1, 1);
    curslot = p.slot;
    drawlist(p.data);
}

} // namespace

void drawmodel()
{
    const modelinfo* m = currentmodel();
    if (!m) return;
    objectpass(*m);
    if (polymode) {
        // curpoly is -1 on a model without polygons: nothing to draw then
        if (curpoly >= 0 && std::size_t(curpoly) < m->polys.size()) drawpoly(*m, m->polys[curpoly]);
        return;
    }
    for (const polyinfo& p : m->polys)
        drawpoly(*m, p);
}

void drawframe()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLfloat viewport[4];
    glGetFloatv(GL_VIEWPORT, viewport);
    float aspect = (viewport[2] - viewport[0]) / (viewport[3] - viewport[1]);
    if (!std::isfinite(aspect) || aspect <= 0) aspect = 1.0f; // a window of no height
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, aspect, 0.02, 32.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -zoom);
    glRotatef(rotx, 1, 0, 0);
    glRotatef(roty, 0, 1, 0);
    if (showaxes) drawaxes();
    drawmodel();
}

void display()
{
    drawframe();
    glutSwapBuffers();
}
