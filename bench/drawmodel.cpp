// One frame of drawframe (object pass, display lists decoded and transformed on the CPU)
// against a baseline that sends the same vertices, decoded and transformed beforehand,
// with the same immediate-mode calls; headless, on the largest sample, the example and a
// built model.
#include <benchmark/benchmark.h>

#include "ratio.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "classic/loadmodel.h"
#include "classic/matrix.h"
#include "classic/state.h"
#include "core/trace.h"
#include "gl/classic/display.h"
#include "gl/classic/letters.h"
#include "gl/egl/offscreen.h"

using namespace tavrik::core;
using namespace tavrik::classic;
using namespace tavrik::gl;

namespace
{

// the viewer state that every frame is drawn with
viewerstate view;

constexpr int side = 512; // the viewer's window

// One immediate-mode call of a frame, with its arguments.
struct glcall {
    enum kind : std::uint8_t { begin, end, colour, normal, texcoord, vertex, bind, texmatrix };
    kind k;
    std::uint32_t n = 0; // primitive or texture name
    float v[3] = {};
};

struct scene {
    std::string name;
    tables t;
    std::vector<glcall> calls; // the baseline's polygon pass
    std::size_t vertices = 0;
};

// Reads four bytes, low byte first, with no bounds check, so at + 3 must lie inside d.
std::uint32_t word(const std::vector<std::uint8_t>& d, std::size_t at)
{
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::uint32_t(d[at + 3]) << 24;
}

// Takes n bits from shift upwards as a two's complement number and divides it. A 10-bit field of
// 0x200 is 512, which becomes 512 - 1024 = -512, and with divisor 512 gives -1.0.
float bits(std::uint32_t w, int shift, int n, double divisor)
{
    int v = int((w >> shift) & ((1u << n) - 1));
    if (v >= 1 << (n - 1)) v -= 1 << n;
    return float(v / divisor);
}

// Decodes one list the way drawlist does (well-formed lists only) into calls that carry
// finished vertices; the slots hold the frame's matrices.
void record(const polyinfo& p, std::vector<glcall>& out, std::size_t& vertices)
{
    static const GLenum primitives[] = {GL_TRIANGLES, GL_QUADS, GL_TRIANGLE_STRIP, GL_QUAD_STRIP};
    int slot = p.slot;
    // A copy, so a scale command changes the matrix for the rest of this list but not the slot,
    // which other polygons may use too.
    matrix m = slot >= 0 ? view.matrixstack[slot] : view.curmatrix;
    vec3 reg;
    const auto& d = p.data;
    std::size_t at = 0;
    const auto next = [&] {
        const std::uint32_t w = word(d, at);
        at += 4;
        return w;
    };
    // reg keeps the untransformed position, because the shorter vertex commands take their missing
    // or relative coordinates from it; only the copy q is transformed. Slot -1 sends the position
    // as stored.
    const auto emit = [&] {
        vec3 q = reg;
        if (slot != -1) transformpoint(q, m, reg);
        out.push_back({glcall::vertex, 0, {q.x, q.y, q.z}});
        ++vertices;
    };
    while (at + 4 <= d.size()) {
        // Each group is a word of four command codes, lowest byte first, then their parameters in
        // the same order. 0x00232240 means begin, texture coordinate, vertex and an empty command,
        // followed by 1 + 1 + 2 parameter words. A case that took the wrong number would misalign
        // all that follows.
        const std::uint32_t packed = next();
        for (int i = 0; i < 4; ++i) {
            const int code = int(packed >> (8 * i) & 0xFF);
            std::uint32_t w = 0;
            switch (code) {
            case 0x00:
                break;
            case 0x14:
                // Loading a slot replaces m and so drops earlier scaling; 0xFFFFFFFF becomes -1,
                // which turns the transform off.
                slot = int(next());
                if (slot != -1) m = view.matrixstack[slot];
                break;
            case 0x1B: {
                // Signed fixed point with 12 fraction bits, so 4096 is 1.0. Separate declarators
                // run in order, which keeps x, y and z matched to the three words; as call
                // arguments their order would be unspecified.
                const float x = float(int(next()) / 4096.0), y = float(int(next()) / 4096.0),
                            z = float(int(next()) / 4096.0);
                matscale(m, x, y, z);
                break;
            }
            case 0x20:
                w = next();
                out.push_back({glcall::colour,
                               0,
                               {float((w & 31) / 31.0), float((w >> 5 & 31) / 31.0),
                                float((w >> 10 & 31) / 31.0)}});
                break;
            case 0x21:
                w = next();
                out.push_back({glcall::normal,
                               0,
                               {bits(w, 0, 10, 512), bits(w, 10, 10, 512), bits(w, 20, 10, 512)}});
                break;
            case 0x22:
                w = next();
                // Measured in texels with four fraction bits: 0x0100 is 16 texels. For a textured
                // polygon the texture matrix set before the list scales this by the texture's
                // size.
                out.push_back({glcall::texcoord, 0, {bits(w, 0, 16, 16), bits(w, 16, 16, 16)}});
                break;
            case 0x23: {
                const std::uint32_t a = next(), b = next();
                // Two words for three 16-bit coordinates with 12 fraction bits, from -8 to just
                // under 8; the upper half of b is ignored.
                reg = {bits(a, 0, 16, 4096), bits(a, 16, 16, 4096), bits(b, 0, 16, 4096)};
                emit();
                break;
            }
            case 0x24:
                w = next();
                reg = {bits(w, 0, 10, 64), bits(w, 10, 10, 64), bits(w, 20, 10, 64)};
                emit();
                break;
            case 0x25:
                w = next();
                // z stays from the last vertex, as y and x do in the next two cases.
                reg.x = bits(w, 0, 16, 4096);
                reg.y = bits(w, 16, 16, 4096);
                emit();
                break;
            case 0x26:
                w = next();
                reg.x = bits(w, 0, 16, 4096);
                reg.z = bits(w, 16, 16, 4096);
                emit();
                break;
            case 0x27:
                w = next();
                reg.y = bits(w, 0, 16, 4096);
                reg.z = bits(w, 16, 16, 4096);
                emit();
                break;
            case 0x28:
                w = next();
                // Offsets from the last vertex, at most 512 / 4096 = 0.125 on an axis.
                reg.x += bits(w, 0, 10, 4096);
                reg.y += bits(w, 10, 10, 4096);
                reg.z += bits(w, 20, 10, 4096);
                emit();
                break;
            case 0x40:
                out.push_back({glcall::begin, primitives[next()]});
                break;
            case 0x41:
                out.push_back({glcall::end});
                break;
            default:
                std::fprintf(stderr, "%s: a list the baseline cannot record\n", p.name.c_str());
                std::exit(1);
            }
        }
    }
}

// The polygon pass of drawmodel as calls, with the texture choices it makes.
void recordframe(scene& s)
{
    // loaded must be set before drawframe, and drawframe must run before record, which reads the
    // matrices it leaves behind.
    view.loaded = &s.t;
    drawframe(view, bitmapletter); // fills the slots with this frame's matrices
    const modelinfo& m = s.t.models[0];
    for (const polyinfo& p : m.polys) {
        if (view.texturing && !view.wireframe && s.t.textures && p.matid >= 0 &&
            std::size_t(p.matid) < m.mats.size()) {
            const matinfo& mat = m.mats[p.matid];
            // Texture names are the material index plus 1, because 0 means no texture to OpenGL.
            glcall c{glcall::texmatrix, std::uint32_t(p.matid + 1)};
            // Scales texels to texture coordinates: a width of 32 gives 1/32, so 16 texels become
            // 0.5, and 2/32 with repeat 7. A zero size counts as 1 to avoid dividing by zero.
            c.v[0] = (mat.repeat == 7 ? 2.0f : 1.0f) / float(mat.width ? mat.width : 1);
            c.v[1] = (mat.repeat == 11 ? 2.0f : 1.0f) / float(mat.height ? mat.height : 1);
            s.calls.push_back(c);
        } else {
            s.calls.push_back({glcall::bind, 0});
        }
        record(p, s.calls, s.vertices);
    }
}

// The same frame from the recorded calls: vertices are final, the modelview stays identity.
void replay(const std::vector<glcall>& calls)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLfloat viewport[4];
    glGetFloatv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, (viewport[2] - viewport[0]) / (viewport[3] - viewport[1]), 0.02, 32.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (const glcall& c : calls)
        switch (c.k) {
        case glcall::begin:
            glBegin(c.n);
            break;
        case glcall::end:
            glEnd();
            break;
        case glcall::colour:
            glColor3f(c.v[0], c.v[1], c.v[2]);
            break;
        case glcall::normal:
            glNormal3f(c.v[0], c.v[1], c.v[2]);
            break;
        case glcall::texcoord:
            glTexCoord2f(c.v[0], c.v[1]);
            break;
        case glcall::vertex:
            glVertex3fv(c.v);
            break;
        case glcall::bind:
            glBindTexture(GL_TEXTURE_2D, c.n);
            break;
        case glcall::texmatrix:
            glBindTexture(GL_TEXTURE_2D, c.n);
            // The mode stays on GL_TEXTURE afterwards, which is harmless as each replay sets it
            // again. These calls are errors between glBegin and glEnd, so recordframe puts them
            // ahead of the polygon's list.
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
            glScalef(c.v[0], c.v[1], 1.0f);
            break;
        }
}

// A built model: four objects with translations and pivots, each storing a slot, and
// eight polygons of triangle strips with a colour, a texture coordinate and a vertex each.
tables builtmodel()
{
    tables t;
    modelinfo& m = t.models.emplace_back();
    for (int i = 0; i < 4; ++i) {
        objinfo o;
        o.storeslot = i;
        // Object 0 has -1 here and the others slot 0, which object 0 stores, so it must come
        // first.
        o.restoreslot = i == 0 ? -1 : 0;
        o.hastrans = 1;
        o.trans = {0.5f * float(i), 0.25f, -0.5f};
        o.haspivot = i % 2;
        o.pivot = 4;
        o.pa = 0.8f;
        o.pb = 0.6f;
        m.objs.push_back(o);
    }
    const int grid = 32;
    for (int k = 0; k < 8; ++k) {
        polyinfo& p = m.polys.emplace_back();
        p.slot = k % 4;
        std::vector<std::uint32_t> words;
        std::vector<std::uint32_t> params;
        std::vector<std::uint8_t> codes;
        // Collects commands until there are four, then writes the word of codes followed by all
        // their parameters, the layout that record reads. Nothing reaches words until a group is
        // full.
        const auto command = [&](std::uint8_t code, std::initializer_list<std::uint32_t> ps) {
            codes.push_back(code);
            params.insert(params.end(), ps);
            if (codes.size() == 4) {
                words.push_back(codes[0] | codes[1] << 8 | codes[2] << 16 |
                                std::uint32_t(codes[3]) << 24);
                words.insert(words.end(), params.begin(), params.end());
                codes.clear();
                params.clear();
            }
        };
        for (int row = 0; row < grid; ++row) {
            command(0x40, {2});
            for (int col = 0; col <= grid; ++col)
                for (int dy = 1; dy >= 0; --dy) { // counter-clockwise: front faces
                    const int x = col * 4096 / grid - 2048, y = (row + dy) * 4096 / grid - 2048;
                    command(0x20, {std::uint32_t(col % 32 | (row % 32) << 5 | 31 << 10)});
                    command(0x22,
                            {std::uint32_t(col * 16 & 0xFFFF) | std::uint32_t(row * 16) << 16});
                    // The masks keep a negative coordinate inside its 16 bits: -2048 becomes
                    // 0xF800, which bits reads back as -2048 before dividing.
                    command(0x23, {std::uint32_t(x & 0xFFFF) | std::uint32_t(y & 0xFFFF) << 16,
                                   std::uint32_t(k * 200 & 0xFFFF)});
                }
            command(0x41, {});
        }
        // Fills the last group with empty commands so that it gets written out. A strip has 1 + 66
        // * 3 + 1 = 200 commands, so with this grid the groups come out full and nothing is added.
        while (!codes.empty())
            command(0x00, {});
        for (std::uint32_t w : words)
            for (int i = 0; i < 4; ++i)
                p.data.push_back(std::uint8_t(w >> (8 * i)));
    }
    return t;
}

bool loadquiet(const std::string& path, tables& t)
{
    // loadmodelfile returns something true on failure. Files without models are refused too, as
    // the rest of the code uses models[0] unchecked.
    return !loadmodelfile(path.c_str(), t, {}) && !t.models.empty();
}

std::size_t listbytes(const tables& t)
{
    std::size_t n = 0;
    for (const polyinfo& p : t.models[0].polys)
        n += p.data.size();
    return n;
}

std::vector<scene>& scenes()
{
    static std::vector<scene> all;
    return all;
}

void setframe(scene& s, bool discard)
{
    // view is shared by all benchmarks, and its pointer still names the scene recorded or run
    // last, perhaps at an address the vector has since left.
    view.loaded = &s.t;
    // Discard drops primitives before rasterising, which leaves the cost of calls and vertices. It
    // outlasts a benchmark, so both branches set it.
    if (discard)
        glEnable(GL_RASTERIZER_DISCARD);
    else
        glDisable(GL_RASTERIZER_DISCARD);
}

void drawmodelframe(benchmark::State& state)
{
    scene& s = scenes()[std::size_t(state.range(0))];
    setframe(s, state.range(1));
    for (auto _ : state) {
        drawframe(view, bitmapletter);
        // Waits for OpenGL to complete the frame, so that the time covers its work and not just
        // the queuing of calls.
        glFinish();
    }
    state.SetLabel(s.name + (state.range(1) ? ", no rasteriser" : ""));
    state.SetItemsProcessed(std::int64_t(state.iterations() * s.vertices));
}

void baselineframe(benchmark::State& state)
{
    scene& s = scenes()[std::size_t(state.range(0))];
    setframe(s, state.range(1));
    for (auto _ : state) {
        replay(s.calls);
        glFinish();
    }
    state.SetLabel(s.name + (state.range(1) ? ", no rasteriser" : ""));
    state.SetItemsProcessed(std::int64_t(state.iterations() * s.vertices));
}

// what a frame hands to OpenGL, as feedback floats
std::vector<float> feedback(const std::function<void()>& draw)
{
    std::vector<float> buffer(1 << 24);
    // The buffer has to be set before feedback mode is entered. Returning to GL_RENDER yields the
    // number of floats written, or a negative number if 16777216 were too few; that becomes an
    // empty result, which addscene rejects.
    glFeedbackBuffer(GLsizei(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    buffer.resize(n < 0 ? 0 : std::size_t(n));
    return buffer;
}

// Records the baseline and makes sure that it hands OpenGL exactly what drawframe does.
void addscene(const std::string& name, tables t)
{
    scene& s = scenes().emplace_back();
    s.name = name;
    s.t = std::move(t);
    recordframe(s);
    const auto want = feedback([] { drawframe(view, bitmapletter); });
    const auto got = feedback([&] { replay(s.calls); });
    // Compared float for float, so record has to decode and transform with the same results as
    // drawframe. An empty result proves nothing and counts as a failure.
    if (want.empty() || got != want) {

        std::fprintf(stderr, "bench_drawmodel: the baseline of %s differs from drawframe\n",
                     name.c_str());
        std::exit(1);
    }
    benchmark::AddCustomContext(name, std::to_string(s.t.models[0].polys.size()) + " polygons, " +
                                          std::to_string(s.vertices) + " vertices, " +
                                          std::to_string(want.size()) + " feedback floats");
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    offscreenptr context = makeoffscreen(side, side, error);
    if (!context) {
        std::fprintf(stderr, "bench_drawmodel: %s\n", error.c_str());
        return 1;
    }
    // The view must be final before the first addscene: the recorded vertices contain its zoom and
    // rotation, so a later change would move drawframe's picture but not the baseline's.
    view.zoom = 8;
    view.rotx = 20;
    view.roty = 30;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(0.2f, 0.2f, 0.2f, 1);

    std::string largest;
    std::size_t most = 0;
    std::error_code ec;
    if (std::filesystem::is_directory(TAVRIK_SAMPLES, ec))
        for (const auto& e : std::filesystem::directory_iterator(TAVRIK_SAMPLES))
            if (e.path().extension() == ".tavrik") {
                tables t;
                // Strictly greater, so a model with empty lists is never chosen. Only the path is
                // kept, and the winner is loaded again below.
                if (loadquiet(e.path().string(), t) && listbytes(t) > most) {
                    most = listbytes(t);
                    largest = e.path().string();
                }
            }
    if (!largest.empty()) {
        tables t;
        loadquiet(largest, t);
        addscene(std::filesystem::path(largest).stem().string(), std::move(t));
    }
    tables example;
    if (loadquiet(std::string(TAVRIK_SOURCE) + "/examples/example.tavrik", example))
        addscene("example", std::move(example));
    addscene("built", builtmodel());

    // the ratio asked for: the rasterised frame of the largest sample and of the example
    std::vector<ratio> ratios;
    for (std::size_t i = 0; i < scenes().size(); ++i) {
        for (int discard : {0, 1}) {
            benchmark::RegisterBenchmark("drawmodel", drawmodelframe)->Args({int(i), discard});
            benchmark::RegisterBenchmark("baseline", baselineframe)->Args({int(i), discard});
        }
        const std::string at = "/" + std::to_string(i) + "/0";
        if (scenes()[i].name != "built")
            ratios.push_back({"drawmodel" + at, "baseline" + at,
                              "classic frame / its calls precomputed, " + scenes()[i].name, 1.3});
    }
    return runratios(argc, argv, ratios);
}
