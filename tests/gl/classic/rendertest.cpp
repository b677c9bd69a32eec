// The rendering fixture: the viewer state at its initial values for each test; a translation
// matrix.
#include "rendertest.h"

#include "classic/matrix.h"

using namespace tavrik::classic;

void rendertest::SetUp()
{
    if (!usecontext()) GTEST_SKIP();
    v = viewerstate{};

    glViewport(0, 0, glsize, glsize);
    glClearColor(0, 0, 0, 1);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(1, 1, 1, 1);
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    while (glGetError() != GL_NO_ERROR) {
    }
}

matrix translation(float x, float y, float z)
{
    matrix m;
    matidentity(m);
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}
