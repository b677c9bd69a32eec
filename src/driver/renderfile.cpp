// renderfile: reads a model file, draws one frame headless and writes it as a PNG.
#include "driver/renderfile.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>

#include "driver/load.h"
#include "driver/startviewer.h"
#include "formats/trace.h"
#include "render/display.h"
#include "texture/writepng.h"
#include "viewer/handlers.h"
#include "viewer/state.h"

namespace
{

// Sends the trace to a memory buffer while it lives, so that the last line can become
// the error and the whole of it the dump when one is asked for.
struct tracecapture {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* saved = traceout;
    tracecapture()
    {
        traceout = open_memstream(&text, &size);
    }
    ~tracecapture()
    {
        if (traceout) std::fclose(traceout);
        traceout = saved;
        std::free(text);
    }
    // The text so far; empty when the buffer could not be made.
    std::string contents()
    {
        if (!traceout) return {};
        std::fflush(traceout);
        return std::string(text, size);
    }
};

// The last line the reader printed, without its "DEBUG: " mark.
std::string lastline(const std::string& text)
{
    std::size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "unknown error";
    std::size_t newline = text.find_last_of('\n', end);
    std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    std::string line = text.substr(start, end + 1 - start);
    if (line.rfind("DEBUG: ", 0) == 0) line = line.substr(7);
    return line;
}

// Points the trace at `to` while it lives.
struct traceto {
    std::FILE* saved = traceout;
    explicit traceto(std::FILE* to)
    {
        traceout = to;
    }
    ~traceto()
    {
        traceout = saved;
    }
};

} // namespace

std::optional<tables> loadforrender(const std::string& file, const renderopts& opts,
                                    std::string& error)
{
    tracecapture capture;
    std::FILE* dump = capture.saved;
    tables t;
    bool ok = loadmodelfile(file.c_str(), t);
    if (ok) listobjects(t);
    std::string text = capture.contents();
    if (dump) std::fwrite(text.data(), 1, text.size(), dump);
    if (!ok) {
        error = "cannot be read: " + lastline(text);
        return std::nullopt;
    }
    if (t.models.empty()) {
        error = "holds no model to draw";
        return std::nullopt;
    }
    if (static_cast<std::size_t>(opts.model) >= t.models.size()) {
        error = "has " + std::to_string(t.models.size()) + " model(s), so no model " +
                std::to_string(opts.model);
        return std::nullopt;
    }
    const modelinfo& m = t.models[static_cast<std::size_t>(opts.model)];
    if (opts.polymode && static_cast<std::size_t>(opts.poly) >= m.polys.size()) {
        error = "model " + std::to_string(opts.model) + " has " + std::to_string(m.polys.size()) +
                " polygon(s), so no polygon " + std::to_string(opts.poly);
        return std::nullopt;
    }
    return t;
}

void prepareframe(tables& t, const renderopts& opts)
{
    setglstate();
    texturepass(t);

    loaded = &t;
    zoom = opts.zoom;
    rotx = opts.rotx;
    roty = opts.roty;
    texturing = opts.texturing;
    colouring = opts.colouring;
    culling = opts.culling;
    wireframe = opts.wireframe;
    filtering = opts.filtering;
    polymode = opts.polymode;
    vertexmode = opts.vertexmode;
    showaxes = opts.showaxes;
    curmodel = opts.model;
    curpoly = opts.poly;
    curvertex = opts.vertex;

    // what keys B, W and F change in OpenGL when they are pressed
    if (!culling) glDisable(GL_CULL_FACE);
    if (wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (filtering) setfilters(1);
}

image readpicture(const renderopts& opts)
{
    image pic;
    pic.width = opts.width;
    pic.height = opts.height;
    const std::size_t row = static_cast<std::size_t>(opts.width);
    pic.texels.resize(row * static_cast<std::size_t>(opts.height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, opts.width, opts.height, GL_RGBA, GL_UNSIGNED_BYTE, pic.texels.data());
    // OpenGL gives the bottom row first, the PNG wants the top row first
    for (std::size_t top = 0, bottom = pic.texels.size() - row; top < bottom;
         top += row, bottom -= row)
        std::swap_ranges(pic.texels.begin() + top, pic.texels.begin() + top + row,
                         pic.texels.begin() + bottom);
    if (!opts.keepalpha)
        for (rgba& p : pic.texels)
            p.a = 255; // the window shows no alpha
    return pic;
}

void resetgl(const tables& t)
{
    std::size_t names = static_cast<std::size_t>(lasttexname(t));
    std::vector<GLuint> used(names);
    for (std::size_t i = 0; i < names; ++i)
        used[i] = static_cast<GLuint>(i + 1);
    glDeleteTextures(static_cast<GLsizei>(names), used.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(1, 1, 1, 1);
    glTexCoord4f(0, 0, 0, 1);
    glNormal3f(0, 0, 1);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_CULL_FACE);
}

bool renderfile(const std::string& file, const std::string& png, const renderopts& opts,
                offscreenptr& context, std::FILE* dump, std::string& error)
{
    std::error_code ec;
    if (std::filesystem::equivalent(file, png, ec)) {
        error = "its picture " + png + " would overwrite the model file itself";
        return false;
    }
    image pic;
    try {
        traceto trace(dump);
        std::optional<tables> t = loadforrender(file, opts, error);
        if (!t) return false;
        if (!context) context = makeoffscreen(opts.width, opts.height, error);
        if (!context) return false;
        prepareframe(*t, opts);
        drawframe();
        pic = readpicture(opts);
        resetgl(*t);
        loaded = nullptr;
    } catch (const std::bad_alloc&) {
        loaded = nullptr;
        context.reset(); // its state is not known any more; the next file gets a fresh one
        error = "not enough memory for a " + std::to_string(opts.width) + "x" +
                std::to_string(opts.height) + " picture";
        return false;
    }
    if (!writepng(png, pic, error)) {
        error = "cannot write " + png + ": " + error;
        return false;
    }
    return true;
}
