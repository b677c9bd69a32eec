// The shader program: per vertex the DS's light sum for lit materials or the vertex colour; per
// fragment the texel times that colour.
#include "gl/ds/context.h"

#include <algorithm>
#include <vector>

namespace tavrik::gl
{

using ds::texwrap;

namespace
{

// The DS's sum over its four lights: each adds its colour times the ambient, the diffuse by
// -L · N and the specular by the square of -H · N, where the half vector H is (L + S) / 2, not
// made unit length, with the DS's fixed line of sight S = (0, 0, -1); then the emission, and
// each channel clamped. A light the material does not use has colour 0.
const char* const vertexsource = R"(#version 120
uniform mat4 modelview, projection;
uniform mat3 normalmatrix, texmatrix;
uniform bool lit, colours;
uniform vec3 ambient, diffuse, specular, emission;
uniform vec3 lightdirection[4], lightcolour[4];
varying vec3 colour;
varying vec2 uv;
void main()
{
    gl_Position = projection * (modelview * gl_Vertex);
    colour = colours ? gl_Color.rgb : vec3(1.0);
    if (lit && dot(gl_Normal, gl_Normal) > 0.0) {
        vec3 n = normalize(normalmatrix * gl_Normal);
        vec3 sum = emission;
        for (int i = 0; i < 4; ++i) {
            vec3 l = lightdirection[i];
            float d = max(-dot(l, n), 0.0);
            float s = max(-dot((l + vec3(0.0, 0.0, -1.0)) * 0.5, n), 0.0);
            sum += lightcolour[i] * (ambient + diffuse * d + specular * (s * s));
        }
        colour = min(sum, vec3(1.0));
    }
    uv = (texmatrix * vec3(gl_MultiTexCoord0.xy, 1.0)).xy;
}
)";

// Texels below `cutoff` are cut out; what ends with no alpha at all is not drawn either.
const char* const fragmentsource = R"(#version 120
uniform sampler2D sampler;
uniform bool textured;
uniform float alpha, cutoff;
varying vec3 colour;
varying vec2 uv;
void main()
{
    vec4 c = vec4(colour, alpha);
    if (textured) {
        vec4 t = texture2D(sampler, uv);
        if (t.a < cutoff) discard;
        c *= t;
    }
    if (c.a <= 0.0) discard;
    gl_FragColor = c;
}
)";

// Returns a shader that the caller must delete, or 0 with `error` filled in; a shader that fails
// to compile is deleted here once its log has been read.
GLuint compile(GLenum kind, const char* source, std::string& error)
{
    GLuint s = glCreateShader(kind);
    if (!s) {
        error = "the DS view needs OpenGL 2.0 or later";
        return 0;
    }
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    GLint length = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating zero and is 0 when there is no log. At least one
    // zeroed char is kept, so log.data() is a valid C string either way.
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string("the DS view's shader does not compile: ") + log.data();
    glDeleteShader(s);
    return 0;
}

// Clamp leaves the switch for the final return, so a value outside the three cases clamps too.
GLint wrapmode(texwrap w)
{
    switch (w) {
    case texwrap::repeat:
        return GL_REPEAT;
    case texwrap::mirror:
        return GL_MIRRORED_REPEAT;
    case texwrap::clamp:
        break;
    }
    return GL_CLAMP_TO_EDGE;
}

// Maps a filter and two wraps to one of 18 places, given wrap values of 0 to 2. With s = 1 and t =
// 2, nearest gives 3 + 2 = 5 and linear 9 + 5 = 14; the largest is 9 + 6 + 2 = 17. Creation and
// lookup both go through here, so they agree on the order.
std::size_t samplerindex(bool linear, texwrap s, texwrap t)
{
    return (linear ? 9 : 0) + 3 * static_cast<std::size_t>(s) + static_cast<std::size_t>(t);
}

} // namespace

// The context that made these objects must be current. Sampler names still 0, as after a failed
// link, are ignored by glDeleteSamplers.
dscontext::~dscontext()
{
    glDeleteSamplers(static_cast<GLsizei>(samplers.size()), samplers.data());
    if (program) glDeleteProgram(program);
}

std::unique_ptr<dscontext> makedscontext(std::string& error)
{
    auto c = std::make_unique<dscontext>();
    GLuint vs = compile(GL_VERTEX_SHADER, vertexsource, error);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragmentsource, error) : 0;
    if (!fs) {
        if (vs) glDeleteShader(vs);
        return nullptr;
    }
    c->program = glCreateProgram();
    glAttachShader(c->program, vs);
    glAttachShader(c->program, fs);
    glLinkProgram(c->program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(c->program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = "the DS view's shader does not link";
        return nullptr;
    }
    const GLuint p = c->program;
    dsuniforms& u = c->u;
    u.modelview = glGetUniformLocation(p, "modelview");
    u.projection = glGetUniformLocation(p, "projection");
    u.normalmatrix = glGetUniformLocation(p, "normalmatrix");
    u.texmatrix = glGetUniformLocation(p, "texmatrix");
    u.lit = glGetUniformLocation(p, "lit");
    u.colours = glGetUniformLocation(p, "colours");
    u.ambient = glGetUniformLocation(p, "ambient");
    u.diffuse = glGetUniformLocation(p, "diffuse");
    u.specular = glGetUniformLocation(p, "specular");
    u.emission = glGetUniformLocation(p, "emission");
    u.lightdirection = glGetUniformLocation(p, "lightdirection");
    u.lightcolour = glGetUniformLocation(p, "lightcolour");
    u.textured = glGetUniformLocation(p, "textured");
    u.alpha = glGetUniformLocation(p, "alpha");
    u.cutoff = glGetUniformLocation(p, "cutoff");
    u.sampler = glGetUniformLocation(p, "sampler");

    glGenSamplers(static_cast<GLsizei>(c->samplers.size()), c->samplers.data());
    for (bool linear : {false, true})
        for (texwrap s : {texwrap::clamp, texwrap::repeat, texwrap::mirror})
            for (texwrap t : {texwrap::clamp, texwrap::repeat, texwrap::mirror}) {
                const GLuint id = c->samplers[samplerindex(linear, s, t)];
                const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
                glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, filter);
                glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, filter);
                glSamplerParameteri(id, GL_TEXTURE_WRAP_S, wrapmode(s));
                glSamplerParameteri(id, GL_TEXTURE_WRAP_T, wrapmode(t));
            }
    return c;
}

// The name stays owned by the dscontext, so callers must not delete it or use it after the context
// object is gone.
GLuint samplerfor(const dscontext& c, bool linear, texwrap s, texwrap t)
{
    return c.samplers[samplerindex(linear, s, t)];
}

} // namespace tavrik::gl
