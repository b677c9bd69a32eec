// renderdsfile: the scene of a model file and its animations, frames of the DS view headless,
// the PNGs.
#include "programs/render/renderds.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "core/writepng.h"
#include "ds/scene/loadscene.h"
#include "ds/scene/messages.h"
#include "gl/ds/play.h"
#include "gl/ds/view.h"
#include "programs/render/renderfile.h"

namespace tavrik::programs
{

using core::image;
using core::writepng;
using ds::animfile;
using ds::damageline;
using ds::loadscenefile;
using ds::modelanims;
using ds::nothingtodraw;
using ds::scene;
using ds::scenemodel;
using gl::bindall;
using gl::drawview;
using gl::dscontext;
using gl::dsview;
using gl::makedscontext;
using gl::makeoffscreen;
using gl::offscreenptr;
using gl::setjoint;
using gl::startview;

namespace
{

// The switches and the camera as the window's keys and drags would leave them.
void setview(dsview& v, const renderopts& opts)
{
    v.settings.texturing = opts.texturing;
    v.settings.colouring = opts.colouring;
    v.settings.wireframe = opts.wireframe;
    v.settings.culling = opts.culling;
    v.settings.filtering = opts.filtering;
    v.settings.lighting = opts.lighting;
    v.camera.yaw += opts.roty;
    v.camera.pitch += opts.rotx;
    v.camera.zoom = opts.zoomgiven ? opts.zoom : 1.0f;
}

// The frames a run draws: --frames A:B:S, else the one frame; and each one's picture name.
struct framerange {
    long first, last, step;
};
framerange framesof(const renderopts& opts)
{
    if (!opts.sequence) return {opts.frame, opts.frame, 1};
    return {opts.firstframe, opts.lastframe, opts.framestep};
}
std::string picturename(const renderopts& opts, const std::string& png, long frame)
{
    return opts.sequence ? framename(png, static_cast<int>(frame)) : png;
}

} // namespace

bool renderdsfile(const std::string& file, const std::string& png, const renderopts& opts,
                  const std::vector<animfile>& anims, offscreenptr& context,
                  std::unique_ptr<dscontext>& gl, std::string& error)
{
    const framerange frames = framesof(opts);
    for (long f = frames.first; f <= frames.last; f += frames.step) {
        const std::string name = picturename(opts, png, f);
        std::error_code ec;
        if (std::filesystem::equivalent(file, name, ec)) {
            error = "its picture " + name + " would overwrite the model file itself";
            return false;
        }
    }
    try {
        std::optional<scene> s = loadscenefile(file, error);
        if (!s) return false;
        error = nothingtodraw(*s);
        if (!error.empty()) return false;
        if (static_cast<std::size_t>(opts.model) >= s->models.size()) {
            error = "has " + std::to_string(s->models.size()) + " model(s), so no model " +
                    std::to_string(opts.model);
            return false;
        }
        const scenemodel& drawn = s->models[static_cast<std::size_t>(opts.model)];
        const std::string damaged = damageline(drawn);
        if (!damaged.empty())
            std::fprintf(stderr, "tavrik-render: %s: %s\n", file.c_str(), damaged.c_str());
        std::vector<std::string> warnings;
        std::vector<modelanims> bound = bindall(*s, anims, warnings);
        for (const std::string& w : warnings)
            std::fprintf(stderr, "tavrik-render: %s: %s\n", file.c_str(), w.c_str());
        const std::size_t joints = bound[static_cast<std::size_t>(opts.model)].joints.size();
        if (opts.jointgiven && static_cast<std::size_t>(opts.joint) >= joints) {
            error = "model " + std::to_string(drawn.index) + " '" + drawn.name + "' plays " +
                    std::to_string(joints) + " joint animation(s), so no joint animation " +
                    std::to_string(opts.joint);
            return false;
        }
        if (!context) context = makeoffscreen(opts.width, opts.height, error);
        if (!context) return false;
        if (!gl) gl = makedscontext(error);
        if (!gl) return false;
        dsview v;
        startview(v, std::move(*s), opts.model, std::move(bound));
        setview(v, opts);
        setjoint(v, opts.joint);
        for (long f = frames.first; f <= frames.last; f += frames.step) {
            v.frame = static_cast<int>(f);
            drawview(*gl, v, opts.width, opts.height);
            const image pic = readpicture(opts);
            const std::string name = picturename(opts, png, f);
            if (!writepng(name, pic, error)) {
                error = "cannot write " + name + ": " + error;
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        gl.reset();
        context.reset(); // its state is not known any more; the next file gets a fresh one
        error = "not enough memory for a " + std::to_string(opts.width) + "x" +
                std::to_string(opts.height) + " picture";
        return false;
    }
    return true;
}

} // namespace tavrik::programs
