// What the DS view needs once per OpenGL context: its shader program and texture samplers.
// Made by tavrik-view after its window opens and by tavrik-render --ds with its context.
#pragma once

#include "ds/scene/records.h"

#include <array>
#include <memory>
#include <string>

#include "gl/ds/gl.h"

namespace tavrik::gl
{

// The uniforms of the program, by location.
struct dsuniforms {
    GLint modelview = -1, projection = -1, normalmatrix = -1, texmatrix = -1;
    GLint lit = -1, colours = -1, ambient = -1, diffuse = -1, specular = -1, emission = -1;
    GLint lightdirection = -1, lightcolour = -1; // arrays of four
    GLint textured = -1, alpha = -1, cutoff = -1, sampler = -1;
};

struct dscontext {
    GLuint program = 0;
    dsuniforms u;
    std::array<GLuint, 18> samplers{}; // by filter (nearest, linear), then wrap in s and in t
    dscontext() = default;
    dscontext(const dscontext&) = delete;
    dscontext& operator=(const dscontext&) = delete;
    ~dscontext();
};

// In the current context; null, with `error` set to one line, when the program does not build.
std::unique_ptr<dscontext> makedscontext(std::string& error);
GLuint samplerfor(const dscontext& c, bool linear, ds::texwrap s, ds::texwrap t);

} // namespace tavrik::gl
