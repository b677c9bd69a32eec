// renderfile: reads a model file, draws one frame headless and writes it as a PNG.
#include "programs/render/renderfile.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>

#include "classic/listing.h"
#include "classic/loadmodel.h"
#include "core/diagnostic.h"
#include "core/writepng.h"
#include "gl/classic/display.h"
#include "gl/classic/setup.h"
#include "gl/ds/readback.h"

namespace tavrik::programs
{

// Turns one model file into one PNG through OpenGL: the tables are loaded and checked against the
// options, textures and viewer state are set up in the current context, a frame is drawn, its
// pixels are read back, and the context is put back in order for the next file. renderfile runs
// these stages in that order. The loaded tables must outlive the viewer state, which points at
// them, and resetgl needs them to know which texture names to delete.
std::optional<classic::tables> loadforrender(const std::string& file, const renderopts& opts,
                                             core::tracesink dump, std::string& error)
{
    classic::tables t;
    std::optional<classic::loadfault> fault = classic::loadmodelfile(file.c_str(), t, {dump, {}});
    if (fault) {
        if (!fault->line.empty()) core::traceline(dump, fault->line.c_str());
        error = "cannot be read: " + faulttext(*fault);
        return std::nullopt;
    }
    classic::listobjects(t, dump);
    if (t.models.empty()) {
        error = "holds no model to draw";
        return std::nullopt;
    }
    // Indices start at 0: with 2 models, --model 1 passes and --model 2 is refused, since 2 >= 2.
    // Past this check the index into t.models is in range.
    if (static_cast<std::size_t>(opts.model) >= t.models.size()) {
        error = "has " + core::counted(t.models.size(), "model", "models") + ", so no model " +
                std::to_string(opts.model);
        return std::nullopt;
    }
    const classic::modelinfo& m = t.models[static_cast<std::size_t>(opts.model)];
    if (opts.polymode && static_cast<std::size_t>(opts.poly) >= m.polys.size()) {
        error = "model " + std::to_string(opts.model) + " has " +
                core::counted(m.polys.size(), "polygon", "polygons") + ", so no polygon " +
                std::to_string(opts.poly);
        return std::nullopt;
    }
    return t;
}

classic::viewerstate prepareframe(classic::tables& t, const renderopts& opts, core::tracesink dump)
{
    gl::setglstate();
    gl::texturepass(t, dump);

    classic::viewerstate v;
    // The state holds a pointer to t, not a copy, so t must live until the drawing is over.
    v.loaded = &t;
    v.zoom = opts.zoom;
    v.rotx = opts.rotx;
    v.roty = opts.roty;
    v.texturing = opts.texturing;
    v.colouring = opts.colouring;
    v.culling = opts.culling;
    v.wireframe = opts.wireframe;
    v.filtering = opts.filtering;
    v.polymode = opts.polymode;
    v.vertexmode = opts.vertexmode;
    v.showaxes = opts.showaxes;
    v.curmodel = opts.model;
    v.curpoly = opts.poly;
    v.curvertex = opts.vertex;

    // what keys B, W and F change in OpenGL when they are pressed
    if (!v.culling) glDisable(GL_CULL_FACE);
    if (v.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (v.filtering) gl::setfilters(&t, 1);
    return v;
}

core::image readpicture(const renderopts& opts)
{
    return gl::readframe(0, 0, opts.width, opts.height, opts.keepalpha);
}

void resetgl(const classic::tables& t)
{
    // Names are taken to run from 1 up to the last one, so a last name of 3 gives the list 1, 2,
    // 3. glDeleteTextures ignores names that are not in use, so gaps do no harm.
    std::size_t names = static_cast<std::size_t>(gl::lasttexname(t));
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
                gl::offscreenptr& context, core::tracesink dump, std::string& error)
{
    std::error_code ec;
    // With an error code passed, equivalent returns false instead of throwing when the picture
    // does not exist yet, so a new name goes through.
    if (std::filesystem::equivalent(file, png, ec)) {
        error = "its picture " + png + " would overwrite the model file itself";
        return false;
    }
    core::image pic;
    try {
        std::optional<classic::tables> t = loadforrender(file, opts, dump, error);
        if (!t) return false;
        // Made after the load, so a file that fails to load does not cost a context.
        if (!context) context = gl::makeoffscreen(opts.width, opts.height, error);
        if (!context) return false;
        classic::viewerstate v = prepareframe(*t, opts, dump);
        gl::drawframe(v, gl::bitmapletter);
        pic = readpicture(opts);
        resetgl(*t);
    } catch (const std::bad_alloc&) {
        context.reset(); // its state is not known any more; the next file gets a fresh one
        error = "not enough memory for a " + std::to_string(opts.width) + "x" +
                std::to_string(opts.height) + " picture";
        return false;
    }
    if (!core::writepng(png, pic, error)) {
        // The right side is built before the assignment, so writepng's own message is kept at the
        // end of the new one.
        error = "cannot write " + png + ": " + error;
        return false;
    }
    return true;
}

std::string faulttext(const classic::loadfault& fault)
{
    if (fault.line.empty()) return "its block table cannot be read";
    const std::string debug = "DEBUG: ";
    // rfind from position 0 can match at the start only: "DEBUG: x" gives "x", while a mark
    // further along the line stays.
    return fault.line.rfind(debug, 0) == 0 ? fault.line.substr(debug.size()) : fault.line;
}

} // namespace tavrik::programs
