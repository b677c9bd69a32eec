// One frame of the DS view (drawview: a draw per polygon with its material's state and four
// lights, then the translucent ones sorted, each pixel through the polygon id test) of a built
// 100,000-triangle scene, against a baseline that draws the same buffers in one call with one
// material; headless, with the rasteriser and without. Then tavrik-view's frame with its panel
// against the same window's frame without it, and with 5,000 files in the panel's list,
// scrolled, against one.
#include <benchmark/benchmark.h>

#include <imgui.h>
#include <imgui_impl_opengl2.h>

#include "ratio.h"

#include <array>
#include <cstdio>
#include <map>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "gl/ds/view.h"
#include "gl/egl/offscreen.h"
#include "programs/view/panel.h"

using namespace tavrik::gl;
using namespace tavrik::ds;

namespace
{

constexpr int side = 512;                              // tavrik-view's window
constexpr int polygons = 200, columns = 10, rows = 25; // 200 grids of 10 x 25 quads

// A textured image of `n` x `n` texels; `alpha` for every texel.
scenetexture texture(int n, std::uint8_t alpha, alphakind kind)
{
    scenetexture t;
    t.format = 7;
    t.img.width = t.img.height = n;
    for (int i = 0; i < n * n; ++i)
        t.img.texels.push_back(
            {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i), 200, alpha});
    t.alpha = kind;
    return t;
}

// Ten kinds of material: textured and plain, lit by all four lights and unlit, repeat and
// mirror, translucent (one polygon id for all, so that every translucent pixel meets the id
// test), cut out, two-sided and at alpha 0.
std::vector<scenematerial> materials()
{
    std::vector<scenematerial> out(10);
    for (int i = 0; i < 10; ++i) {
        scenematerial& m = out[static_cast<std::size_t>(i)];
        m.name = "m" + std::to_string(i);
        m.diffuse = glm::vec3(0.6f);
        m.ambient = glm::vec3(0.3f);
        m.texture = i % 5 == 4 ? -1 : i % 3;
        m.repeats = m.repeatt = true;
        m.flips = i % 2;
        m.lights = i % 3 == 0 ? 0xF : 0;
        m.polygonid = 8;
    }
    out[2].alpha = 20;
    out[5].back = true;
    out[7].alpha = 0;
    out[8].texmatrix = true;
    out[8].textranslation = glm::vec2(0.25f, 0);
    return out;
}

// Which material polygon k gets, in about the shares real models have: a fifth translucent,
// about half lit, a few two-sided, one in two hundred at alpha 0.
int materialfor(int k)
{
    static const int plain[] = {0, 1, 3, 4, 6, 8, 9};
    if (k == 37) return 7;
    if (k % 5 == 1) return 2;
    if (k % 67 == 3) return 5;
    return plain[k % 7];
}

// 200 grids in a block, each facing the camera, 500 triangles each.
scene builtscene()
{
    scene s;
    s.textures = {texture(32, 255, alphakind::opaque), texture(64, 255, alphakind::opaque),
                  texture(32, 255, alphakind::cutout)};
    for (std::size_t i = 0; i < s.textures[2].img.texels.size(); i += 3)
        s.textures[2].img.texels[i].a = 0;
    scenemodel& m = s.models.emplace_back();
    m.name = "built";
    m.materials = materials();
    for (int k = 0; k < polygons; ++k) {
        scenepolygon& p = m.polygons.emplace_back();
        p.material = materialfor(k);
        const glm::vec3 origin(static_cast<float>(k % 20) - 10, static_cast<float>(k / 20) - 5,
                               static_cast<float>(k % 7) * 0.1f);
        for (int y = 0; y <= rows; ++y)
            for (int x = 0; x <= columns; ++x) {
                scenevertex v;
                v.position = origin + glm::vec3(x * 0.09f, y * 0.036f, 0);
                v.normal = glm::normalize(glm::vec3(0.1f * x - 0.5f, 0.2f, 1));
                v.colour = glm::vec3(x / 10.0f, y / 25.0f, 1);
                v.uv = glm::vec2(x / 5.0f, y / 5.0f);
                p.vertices.push_back(v);
            }
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const std::uint32_t a = static_cast<std::uint32_t>(y * (columns + 1) + x);
                const std::uint32_t b = a + 1, c = a + columns + 2, d = a + columns + 1;
                p.indices.insert(p.indices.end(), {a, b, c, a, c, d});
            }
        p.triangles = 2 * rows * columns;
    }
    m.box = extents{glm::vec3(-10, -5, 0), glm::vec3(10.9f, 5.9f, 0.6f)};
    return s;
}

struct bench {
    offscreenptr context;
    std::unique_ptr<dscontext> gl;
    dsview view;
    GLuint window = 0; // a framebuffer of tavrik-view's window with the panel
};
bench* shared = nullptr;

void setdiscard(bool on)
{
    if (on)
        glEnable(GL_RASTERIZER_DISCARD);
    else
        glDisable(GL_RASTERIZER_DISCARD);
}

void drawviewframe(benchmark::State& state)
{
    setdiscard(state.range(0));
    for (auto _ : state) {
        drawview(*shared->gl, shared->view, side, side);
        glFinish();
    }
    state.SetLabel(state.range(0) ? "no rasteriser" : "");
}

// The same buffers, camera and clear, with the first material's state (textured, lit by the four
// lights, repeating) set once and every index drawn in one call.
void baselineframe(benchmark::State& state)
{
    setdiscard(state.range(0));
    const dscontext& c = *shared->gl;
    dsview& v = shared->view;
    const glm::mat4 view = viewmatrix(v.camera);
    const glm::mat4 projection = projectionmatrix(v.camera, side, side);
    const glm::mat3 normals(view);
    const glm::mat3 identity(1.0f);
    const scenematerial& m = v.s.models[0].materials[0];
    std::array<glm::vec3, lightcount> directions, colours;
    for (std::size_t i = 0; i < directions.size(); ++i) {
        directions[i] = glm::normalize(v.settings.lights[i].direction);
        colours[i] = lightcolour(v.settings.lights[i]);
    }
    GLsizei count = 0;
    for (const dsbatch& b : v.mesh.batches)
        count += b.count;
    for (auto _ : state) {
        glViewport(0, 0, side, side);
        glClearColor(cleargrey, cleargrey, cleargrey, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glUseProgram(c.program);
        glUniformMatrix4fv(c.u.modelview, 1, GL_FALSE, glm::value_ptr(view));
        glUniformMatrix4fv(c.u.projection, 1, GL_FALSE, glm::value_ptr(projection));
        glUniformMatrix3fv(c.u.normalmatrix, 1, GL_FALSE, glm::value_ptr(normals));
        glUniformMatrix3fv(c.u.texmatrix, 1, GL_FALSE, glm::value_ptr(identity));
        glUniform1i(c.u.colours, 1);
        glUniform1i(c.u.lit, 1);
        glUniform3fv(c.u.ambient, 1, glm::value_ptr(m.ambient));
        glUniform3fv(c.u.diffuse, 1, glm::value_ptr(m.diffuse));
        glUniform3fv(c.u.specular, 1, glm::value_ptr(m.specular));
        glUniform3fv(c.u.emission, 1, glm::value_ptr(m.emission));
        glUniform3fv(c.u.lightdirection, lightcount, glm::value_ptr(directions[0]));
        glUniform3fv(c.u.lightcolour, lightcount, glm::value_ptr(colours[0]));
        glUniform1i(c.u.textured, 1);
        glUniform1f(c.u.alpha, 1);
        glUniform1f(c.u.cutoff, 0);
        glUniform1i(c.u.sampler, 0);
        glBindTexture(GL_TEXTURE_2D, v.texturenames[0]);
        glBindSampler(0, samplerfor(c, false, texwrap::repeat, texwrap::repeat));
        glBindBuffer(GL_ARRAY_BUFFER, v.mesh.vertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, v.mesh.indices);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        const GLsizei stride = sizeof(dsvertex);
        glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<void*>(offsetof(dsvertex, position)));
        glNormalPointer(GL_FLOAT, stride, reinterpret_cast<void*>(offsetof(dsvertex, normal)));
        glColorPointer(3, GL_FLOAT, stride, reinterpret_cast<void*>(offsetof(dsvertex, colour)));
        glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<void*>(offsetof(dsvertex, uv)));
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glUseProgram(0);
        glFinish();
    }
    state.SetLabel(state.range(0) ? "no rasteriser" : "");
}

constexpr int windowwidth = side + tavrik::programs::panelwidth;

GLuint makewindow()
{
    GLuint fbo = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, windowwidth, side);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, windowwidth, side);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return fbo;
}

// The window's frame as tavrik-view draws it: with the panel (its file list of range(0) files,
// scrolled a step a frame with the pointer over it), or with range(0) 0 the panel hidden.
void windowframe(benchmark::State& state)
{
    using namespace tavrik::programs;
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    std::vector<panelfile> files;
    for (std::size_t i = 0; i < count; ++i)
        files.push_back({"game.nds/data/" + std::to_string(i) + ".tavrik", {"model"}});
    panelstate p;
    const std::string from;
    setdiscard(false); // the benchmarks before may have left it on
    glBindFramebuffer(GL_FRAMEBUFFER, shared->window);
    ImGuiIO& io = ImGui::GetIO();
    for (auto _ : state) {
        if (count > 0) {
            io.DisplaySize = ImVec2(windowwidth, side);
            io.DeltaTime = 1.0f / 60;
            io.MousePos = ImVec2(100, 120);
            io.MouseWheel = -1;
            ImGui_ImplOpenGL2_NewFrame();
            ImGui::NewFrame();
            drawpanel(p, {files, 0, from, nullptr, false}, shared->view);
            ImGui::Render();
            drawview(*shared->gl, shared->view, side, side, panelwidth);
            glViewport(0, 0, windowwidth, side);
            ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        } else {
            drawview(*shared->gl, shared->view, windowwidth, side);
        }
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace

int main(int argc, char** argv)
{
    bench b;
    std::string error;
    b.context = makeoffscreen(side, side, error, true);
    if (b.context) b.gl = makedscontext(error);
    if (!b.gl) {
        std::fprintf(stderr, "bench_dsdraw: %s\n", error.c_str());
        return 1;
    }
    startview(b.view, builtscene(), 0);
    drawview(*b.gl, b.view, side, side); // builds the buffers
    shared = &b;
    std::size_t triangles = 0;
    for (const dsbatch& d : b.view.mesh.batches)
        triangles += static_cast<std::size_t>(d.count) / 3;
    benchmark::AddCustomContext("built scene", std::to_string(triangles) + " triangles, " +
                                                   std::to_string(polygons) +
                                                   " polygons, 10 "
                                                   "materials");
    for (int discard : {0, 1}) {
        benchmark::RegisterBenchmark("drawview", drawviewframe)->Arg(discard);
        benchmark::RegisterBenchmark("baseline", baselineframe)->Arg(discard);
    }
    b.window = makewindow();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplOpenGL2_Init();
    for (int files : {0, 1, 5000})
        benchmark::RegisterBenchmark("window", windowframe)->Arg(files);
    const int status = runratios(
        argc, argv,
        {{"drawview/0", "baseline/0", "DS frame / one-material draw", 1.5},
         {"window/1", "window/0", "tavrik-view frame with the panel / without", 1.2},
         {"window/5000", "window/1", "panel frame with 5,000 files, scrolled / with one", 1.1}});
    ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext();
    shared = nullptr;
    return status;
}
