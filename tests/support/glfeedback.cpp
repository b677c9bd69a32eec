// The offscreen context, feedback capture and pixel read-back of the GL tests.
#include "support/glfeedback.h"

#include <gtest/gtest.h>

#include <string>

#include "gl/egl/offscreen.h"

using namespace tavrik::gl;
using namespace tavrik::core;

// Shows what a drawing did, either as the items OpenGL reports in feedback mode or as pixels read
// from the framebuffer. usecontext has to succeed before anything else here, as the other
// functions call OpenGL directly. The one context is made on the first call and kept for the whole
// process, so GL state left by one test is still there for the next.
bool usecontext()
{
    static std::string error;
    // Never torn down: at exit llvmpipe's last flush can need LLVM objects that are gone
    // already, which crashed the test program on one core.
    static offscreen* context = makeoffscreen(glsize, glsize, error, true).release();
    // A failed attempt is not repeated: later calls find the same null pointer and report the same
    // error again.
    if (!context) ADD_FAILURE() << "no offscreen OpenGL context: " << error;
    return context != nullptr;
}

namespace
{

// floats of one GL_4D_COLOR_TEXTURE vertex in RGBA mode
constexpr std::size_t vertexfloats = 12;

fbvertex readvertex(const float* f)
{
    return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]};
}

} // namespace

std::vector<fbitem> feedback(const std::function<void()>& draw)
{
    std::vector<float> buffer(1 << 20);
    // OpenGL needs the buffer before it enters feedback mode.
    glFeedbackBuffer(GLsizei(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number when they
    // did not fit.
    const GLint n = glRenderMode(GL_RENDER);
    std::vector<fbitem> items;
    if (n < 0) {
        ADD_FAILURE() << "feedback buffer overflow";
        return items;
    }
    std::size_t i = 0;
    const auto take = [&](GLenum token, std::size_t count) {
        fbitem item{token, {}};
        // Takes whole vertices only, stopping early rather than reading beyond the floats written.
        for (std::size_t k = 0; k < count && i + vertexfloats <= std::size_t(n); ++k) {
            item.vertices.push_back(readvertex(&buffer[i]));
            i += vertexfloats;
        }
        items.push_back(item);
    };
    while (i < std::size_t(n)) {
        const GLenum token = GLenum(buffer[i++]);
        switch (token) {
        // A polygon's token is followed by its vertex count, so a triangle takes 2 + 3 * 12 = 38
        // floats.
        case GL_POLYGON_TOKEN: {
            const std::size_t count = std::size_t(buffer[i++]);
            take(token, count);
            break;
        }
        // Both kinds of line segment are stored under GL_LINE_TOKEN, so callers need to look for
        // one token only.
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            take(GL_LINE_TOKEN, 2);
            break;
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            take(token, 1);
            break;
        case GL_PASS_THROUGH_TOKEN:
            ++i;
            break;
        // The length of an unknown item is not known, so the next token cannot be found and
        // reading ends with the items so far.
        default:
            ADD_FAILURE() << "unknown feedback token " << buffer[i - 1];
            return items;
        }
    }
    return items;
}

std::vector<fbitem> polygons(const std::vector<fbitem>& items)
{
    std::vector<fbitem> out;
    for (const fbitem& item : items)
        if (item.token == GL_POLYGON_TOKEN) out.push_back(item);
    return out;
}

std::vector<rgba> readframe()
{
    std::vector<rgba> pixels(std::size_t(glsize) * glsize);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, glsize, glsize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

rgba pixelat(int x, int y)
{
    rgba p;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

bool nogroupopen()
{
    // Clears errors left by earlier calls, which would otherwise be taken for a failing glBegin.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBegin(GL_POINTS);
    glEnd();
    return glGetError() == GL_NO_ERROR;
}
