// Helvetica 18 characters through GLUT, or straight from freeglut's font data with glBitmap.
#include "gl/classic/letters.h"

#include <GL/freeglut.h>

namespace tavrik::gl
{

// freeglut's exported bitmap font record (SFG_Font)
struct glutbitmapfont {
    const char* name;
    int quantity;
    int height;
    const GLubyte** characters; // each: advance width, then height rows bottom-up
    float xorig, yorig;
};
extern "C" const glutbitmapfont fgFontHelvetica18;

void glutletter(int character)
{
    glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, character);
}

void bitmapletter(int character)
{
    const glutbitmapfont& font = fgFontHelvetica18;
    if (character < 1 || character >= font.quantity) return;
    const GLubyte* face = font.characters[character];
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBitmap(face[0], font.height, font.xorig, font.yorig, float(face[0]), 0.0f, face + 1);
    glPopClientAttrib();
}

} // namespace tavrik::gl
