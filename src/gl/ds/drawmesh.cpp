// drawmesh: each batch's material as GL state and uniforms, in two passes, and the outline of
// a node's polygons over them.
#include "gl/ds/drawmesh.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "core/widen.h"
#include "ds/scene/visible.h"

namespace tavrik::gl
{

using ds::alphakind;
using ds::alphazero;
using ds::lightcount;
using ds::scenematerial;
using ds::scenemodel;
using ds::scenepolygon;
using ds::scenetexture;
using ds::wrapof;

namespace
{

// How one batch is drawn, worked out from its material, its texture and the switches.
struct look {
    bool skip = false; // the material draws neither face, or is at alpha 0 and left out
    bool translucent = false;
    bool lines = false; // its triangles as lines (the wireframe switch)
    bool edges = false; // its polygons' edges, the hardware's alpha 0
    bool cull = false;
    GLenum cullface = GL_BACK;
    GLuint texture = 0; // 0: untextured
    GLuint sampler = 0;
    float alpha = 1, cutoff = 0;
    bool lit = false;
    std::array<glm::vec3, lightcount> lights{}; // each light's colour, 0 where the material
                                                // does not use it
    const scenematerial* mat = nullptr;
};

// Kept at file scope because a look holds a pointer to it, and looks wait in drawmesh's
// translucent list after lookof has returned.
const scenematerial nomaterial{}; // for polygons drawn before any material command

look lookof(const dscontext& c, const scenemodel& m, const scenepolygon& p,
            const std::vector<scenetexture>& textures, const std::vector<GLuint>& names,
            const drawsettings& s)
{
    look l;
    // A negative or too large index falls back to nomaterial, so mat is not null when drawbatch
    // and the stencil reference read through it.
    l.mat = p.material >= 0 && static_cast<std::size_t>(p.material) < m.materials.size()
                ? &m.materials[static_cast<std::size_t>(p.material)]
                : &nomaterial;
    const scenematerial& mat = *l.mat;
    // With the switch off, skip and cull stay false, so even a material that draws neither face is
    // drawn from both sides. With it on, front alone culls GL_BACK, back alone culls GL_FRONT, and
    // both cull nothing.
    if (s.culling) {
        l.skip = !mat.front && !mat.back;
        l.cull = !(mat.front && mat.back);
        l.cullface = mat.front ? GL_BACK : GL_FRONT;
    }
    l.lines = s.wireframe;
    // The wireframe switch wins over alpha 0: such a polygon is then drawn as triangles in lines,
    // not from its edge list.
    l.edges = !s.wireframe && mat.alpha == 0;
    // Alpha 0 means edges here, and they are drawn at full alpha because the fragment shader
    // discards whatever ends at alpha 0.
    l.alpha = mat.alpha == 0 ? 1.0f : core::unitof(static_cast<std::uint32_t>(mat.alpha));
    // Alpha 1 to 30 waits for the blended pass; 0 and 31 do not, unless the texture is
    // translucent.
    l.translucent = mat.alpha > 0 && mat.alpha < 31;
    const std::size_t t = static_cast<std::size_t>(mat.texture);
    // The index is checked against names but also reads textures, so names must not be longer than
    // textures. A name of 0 leaves the polygon untextured.
    if (s.texturing && !s.wireframe && mat.texture >= 0 && t < names.size() && names[t]) {
        l.texture = names[t];
        l.sampler = samplerfor(c, s.filtering, wrapof(mat.repeats, mat.flips),
                               wrapof(mat.repeatt, mat.flipt));
        // The shader discards texels strictly below the cutoff: at 0.5 a filtered alpha of 0.4 is
        // cut and 0.5 stays, while at 0 no texel is cut by this test.
        l.cutoff = textures[t].alpha == alphakind::cutout ? 0.5f : 0.0f;
        l.translucent = l.translucent || textures[t].alpha == alphakind::translucent;
    }
    l.lit = s.lighting && mat.lights != 0;
    // Bit i of the material's mask turns on light i: a mask of 5 fills lights 0 and 2 and leaves
    // the others black, so they add nothing to the shader's sum.
    for (std::size_t i = 0; l.lit && i < l.lights.size(); ++i)
        if (mat.lights & (1u << i)) l.lights[i] = ds::lightcolour(s.lights[i]);
    return l;
}

// uv' = translation + R · (scale · uv), R the rotation by (sin, cos).
glm::mat3 texmatrixof(const scenematerial& m)
{
    if (!m.texmatrix) return glm::mat3(1.0f);
    const glm::vec2 sc = m.texscale;
    // glm takes the values column by column, so the translation comes last. With no rotation,
    // scale (2, 1) and translation (0.5, 0), uv (0.25, 0.5) becomes (1, 0.5).
    return glm::mat3(m.texcos * sc.x, m.texsin * sc.x, 0, -m.texsin * sc.y, m.texcos * sc.y, 0,
                     m.textranslation.x, m.textranslation.y, 1);
}

// Sets all the state that depends on the look on each call, so a batch inherits nothing from the
// one before. The program and the mesh must be bound already; blending, depth writes and the
// stencil are left to drawmesh.
void drawbatch(const dscontext& c, const dsbatch& b, const look& l)
{
    const dsuniforms& u = c.u;
    const scenematerial& mat = *l.mat;
    // Edges are GL_LINES, which have no facing. Wireframe triangles are still polygons to GL, so
    // culling goes on applying to them.
    if (l.cull && !l.edges) {
        glEnable(GL_CULL_FACE);
        glCullFace(l.cullface);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glPolygonMode(GL_FRONT_AND_BACK, l.lines ? GL_LINE : GL_FILL);
    glBindTexture(GL_TEXTURE_2D, l.texture);
    glBindSampler(0, l.sampler);
    glUniform1i(u.textured, l.texture != 0);
    glUniform1f(u.alpha, l.alpha);
    glUniform1f(u.cutoff, l.cutoff);
    glUniform1i(u.lit, l.lit);
    glUniform3fv(u.ambient, 1, glm::value_ptr(mat.ambient));
    glUniform3fv(u.diffuse, 1, glm::value_ptr(mat.diffuse));
    glUniform3fv(u.specular, 1, glm::value_ptr(mat.specular));
    glUniform3fv(u.emission, 1, glm::value_ptr(mat.emission));
    glUniform3fv(u.lightcolour, lightcount, glm::value_ptr(l.lights[0]));
    const glm::mat3 tm = texmatrixof(mat);
    glUniformMatrix3fv(u.texmatrix, 1, GL_FALSE, glm::value_ptr(tm));
    // Both index lists share one buffer. GL wants the start in bytes, so a first index of 6
    // becomes offset 24.
    const GLsizei first = l.edges ? b.edgefirst : b.first;
    glDrawElements(l.edges ? GL_LINES : GL_TRIANGLES, l.edges ? b.edgecount : b.count,
                   GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(first) * sizeof(GLuint)));
}

// Fills the built-in attributes that the vertex shader reads (gl_Vertex, gl_Normal, gl_Color,
// gl_MultiTexCoord0). The outline draws from the same arrays without the program.
void bindmesh(const dsmesh& mesh)
{
    // The vertex buffer has to be bound before the pointer calls: each captures the current
    // binding and takes its last argument as an offset into it.
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    const GLsizei stride = sizeof(dsvertex);
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, at(offsetof(dsvertex, position)));
    glNormalPointer(GL_FLOAT, stride, at(offsetof(dsvertex, normal)));
    glColorPointer(3, GL_FLOAT, stride, at(offsetof(dsvertex, colour)));
    glTexCoordPointer(2, GL_FLOAT, stride, at(offsetof(dsvertex, uv)));
}

// The outlined node's polygons that are drawn, as lines in one colour.
void drawedges(const dsmesh& mesh, const scenemodel& m, const drawsettings& s, const dsparts& parts)
{
    // Without the depth test the outline shows through whatever lies in front of the node.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // With the colour array on, the vertex colours would replace outlinecolour.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor3fv(outlinecolour);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    for (const dsbatch& b : mesh.batches) {
        const scenepolygon& p = m.polygons[static_cast<std::size_t>(b.polygon)];
        // Hidden polygons get no outline either. Face culling is not consulted, so a polygon whose
        // material draws neither face is still outlined.
        if (!shows(m, p, s) || !drawsnode(p, parts.outlined) ||
            hiddenby(p, parts.hiddennodes, parts.hiddenmaterials))
            continue;
        glDrawElements(
            GL_TRIANGLES, b.count, GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<std::size_t>(b.first) * sizeof(GLuint)));
    }
}

// The outline over everything, drawn without the program so that no material applies; the GL
// state it changes is put back.
void drawoutline(const dsmesh& mesh, const scenemodel& m, const drawsettings& s,
                 const dsparts& parts, const glm::mat4& view, const glm::mat4& projection)
{
    glUseProgram(0);
    // These bits cover the depth, cull and blend switches, the polygon mode and the current
    // colour. Client arrays are not among them: the colour array stays off until unbindmesh turns
    // off the rest.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
    // clang-format off
    glMatrixMode(GL_PROJECTION);
    // A pop acts on the stack of the current matrix mode, so the modelview is popped before the
    // mode goes back to projection. The mode is left at GL_MODELVIEW.
    glPushMatrix();
        glLoadMatrixf(glm::value_ptr(projection));
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
            glLoadMatrixf(glm::value_ptr(view));
            drawedges(mesh, m, s, parts);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // clang-format on
    glPopAttrib();
}

void unbindmesh()
{
    // An array left enabled would go on feeding later array draws from this mesh's buffer.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace

bool shows(const scenemodel& m, const scenepolygon& p, const drawsettings& s)
{
    return !p.hidden && (s.alpha0 == alphazero::wire || !ds::atalphazero(m, p));
}

bool drawsnode(const scenepolygon& p, int node)
{
    // The test for node >= 0 keeps an outlined value of -1 from matching polygons whose own node
    // index is -1.
    return node >= 0 && (p.visnode == node || p.node == node);
}

bool hiddenby(const scenepolygon& p, std::span<const char> nodes, std::span<const char> materials)
{
    // An index outside the flags counts as not hidden, so the empty spans of a default dsparts
    // hide nothing.
    auto on = [](std::span<const char> flags, int i) {
        return i >= 0 && static_cast<std::size_t>(i) < flags.size() &&
               flags[static_cast<std::size_t>(i)];
    };
    return on(nodes, p.visnode) || on(nodes, p.node) || on(materials, p.material);
}

void drawmesh(const dscontext& c, const dsmesh& mesh, const scenemodel& m,
              const std::vector<scenetexture>& textures, const std::vector<GLuint>& names,
              const glm::mat4& view, const glm::mat4& projection, const drawsettings& s,
              const dsparts& parts)
{
    const dsuniforms& u = c.u;
    // glUniform calls write to the program in use, so this comes before them.
    glUseProgram(c.program);
    glUniformMatrix4fv(u.modelview, 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, glm::value_ptr(projection));
    const glm::mat3 normals(view); // the view turns and moves, it does not scale
    glUniformMatrix3fv(u.normalmatrix, 1, GL_FALSE, glm::value_ptr(normals));
    std::array<glm::vec3, lightcount> directions;
    for (std::size_t i = 0; i < directions.size(); ++i) {
        const glm::vec3 d = s.lights[i].direction;
        // Normalizing a zero vector would give NaN. A zero direction adds no diffuse, but still
        // its ambient and, for a normal facing the camera, a quarter of its specular, as the half
        // vector is then (0, 0, -0.5).
        directions[i] = glm::length(d) > 0 ? glm::normalize(d) : glm::vec3(0.0f);
    }
    glUniform3fv(u.lightdirection, lightcount, glm::value_ptr(directions[0]));
    glUniform1i(u.colours, s.colouring);
    glUniform1i(u.sampler, 0);
    glActiveTexture(GL_TEXTURE0);
    bindmesh(mesh);

    struct later {
        float depth; // view-space z of the batch's centre: more negative is farther
        const dsbatch* batch;
        look l;
    };
    std::vector<later> translucent;
    // Opaque batches are drawn as they are met, while translucent ones wait until all opaque
    // depths are written. The batch pointers stay valid because the mesh is not changed during the
    // draw.
    for (const dsbatch& b : mesh.batches) {
        const scenepolygon& p = m.polygons[static_cast<std::size_t>(b.polygon)];
        if (!shows(m, p, s) || hiddenby(p, parts.hiddennodes, parts.hiddenmaterials)) continue;
        const look l = lookof(c, m, p, textures, names, s);
        if (l.skip) continue;
        if (l.translucent)
            translucent.push_back({(view * glm::vec4(b.centre, 1.0f)).z, &b, l});
        else
            drawbatch(c, b, l);
    }
    if (!translucent.empty()) {
        // Ascending z puts -8 before -3, so the farther batch goes first; the stable sort keeps
        // draw order between equal depths.
        std::stable_sort(translucent.begin(), translucent.end(),
                         [](const later& a, const later& b) { return a.depth < b.depth; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Translucent batches are still tested against opaque depth, but do not block one another
        // where sorting by centre puts them in the wrong order.
        glDepthMask(GL_FALSE);
        // the stencil holds 1 + the polygon id of the last translucent pixel written, and a
        // translucent pixel does not go over one of its own id
        glEnable(GL_STENCIL_TEST);
        // The stencil is replaced only where both the stencil and depth tests pass, so a covered
        // pixel does not claim its id.
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        for (const later& t : translucent) {
            // Ids 0 to 63 become 1 to 64, leaving 0 for pixels with no translucent polygon yet.
            // Two overlapping polygons of id 5 both use 6, so the second is rejected where the
            // first wrote.
            glStencilFunc(GL_NOTEQUAL, 1 + (t.l.mat->polygonid & 63), 0xFF);
            drawbatch(c, *t.batch, t.l);
        }
        // Switched off before the outline, which does not touch the stencil test itself and would
        // otherwise be masked by it.
        glDisable(GL_STENCIL_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    if (parts.outlined >= 0) drawoutline(mesh, m, s, parts, view, projection);

    // Only now, as the outline draws from the same bound buffers.
    unbindmesh();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // A bound sampler object overrides the parameters of whatever texture is later used on this
    // unit.
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

} // namespace tavrik::gl
