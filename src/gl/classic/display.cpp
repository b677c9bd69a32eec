// A frame of the classic viewer: projection and camera from the viewer state, the axes, and the
// two passes that draw the current model.
#include "gl/classic/display.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "gl/classic/drawlist.h"

namespace tavrik::gl
{

namespace
{

const classic::modelinfo* currentmodel(const classic::viewerstate& v)
{
    if (!v.loaded || v.curmodel < 0 || std::size_t(v.curmodel) >= v.loaded->models.size())
        return nullptr;
    return &v.loaded->models[v.curmodel];
}

void drawaxes(letterfn letter)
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
    letter('X');
    glRasterPos3f(0, 1, 0);
    letter('Y');
    glRasterPos3f(0, 0, 1);
    letter('Z');
}

void objectpass(classic::viewerstate& v, const classic::modelinfo& m)
{
    // Slots that no object stores must not keep what an earlier frame or model left, nor
    // the zero matrix: they start as the camera matrix that the first object starts from.
    classic::matrix camera;
    glGetFloatv(GL_MODELVIEW_MATRIX, camera.data());
    v.matrixstack.fill(camera);
    for (const classic::objinfo& o : m.objs) {
        if (classic::isslot(o.restoreslot)) glLoadMatrixf(v.matrixstack[o.restoreslot].data());
        if (!classic::isslot(o.storeslot)) continue;
        if (o.hastrans) glTranslatef(o.trans[0], o.trans[1], o.trans[2]);
        if (o.haspivot) {
            classic::matrix p;
            classic::pivotmatrix(p, unsigned(o.pivot), unsigned(o.neg), o.pa, o.pb);
            glMultMatrixf(p.data());
        }
        glGetFloatv(GL_MODELVIEW_MATRIX, v.matrixstack[o.storeslot].data());
    }
    glLoadIdentity();
}

// texels to OpenGL's 0..1 range; a mirrored texture is twice as wide or high as one repeat
float texscale(int size, bool mirrored)
{
    if (size <= 0) return 1.0f;
    return (mirrored ? 2.0f : 1.0f) / float(size);
}

void drawpoly(classic::viewerstate& v, const classic::modelinfo& m, const classic::polyinfo& p)
{
    // A material that received no texture draws untextured: its name may still hold the image
    // of another model's material of the same index, since every model names its textures from 1.
    const core::matinfo* mat =
        p.matid >= 0 && std::size_t(p.matid) < m.mats.size() ? &m.mats[p.matid] : nullptr;
    if (v.texturing && !v.wireframe && v.loaded->textures && mat && mat->format != 0) {
        glBindTexture(GL_TEXTURE_2D, GLuint(p.matid + 1));
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(texscale(mat->width, mat->repeat == 7), texscale(mat->height, mat->repeat == 11),
                 1.0f);
    } else {
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (!v.colouring) glColor3f(1, 1, 1);
    v.curslot = p.slot;
    drawlist(v, p.data);
}

} // namespace

void drawmodel(classic::viewerstate& v)
{
    const classic::modelinfo* m = currentmodel(v);
    if (!m) return;
    objectpass(v, *m);
    if (v.polymode) {
        // curpoly is -1 on a model without polygons: nothing to draw then
        if (v.curpoly >= 0 && std::size_t(v.curpoly) < m->polys.size())
            drawpoly(v, *m, m->polys[v.curpoly]);
        return;
    }
    for (const classic::polyinfo& p : m->polys)
        drawpoly(v, *m, p);
}

void drawframe(classic::viewerstate& v, letterfn letter)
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
    glTranslatef(0, 0, -v.zoom);
    glRotatef(v.rotx, 1, 0, 0);
    glRotatef(v.roty, 0, 1, 0);
    if (v.showaxes) drawaxes(letter);
    drawmodel(v);
}

} // namespace tavrik::gl
