// renderdsfile: the scene of a model file, one frame of the DS view headless, the PNG.
#include "driver/renderds.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "driver/renderfile.h"
#include "dsdraw/messages.h"
#include "dsdraw/view.h"
#include "scene/loadscene.h"
#include "texture/writepng.h"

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
    // The angles are added to those already in v, so this has to run after startview.
    v.camera.yaw += opts.roty;
    v.camera.pitch += opts.rotx;
    v.camera.zoom = opts.zoomgiven ? opts.zoom : 1.0f;
}

} // namespace

bool renderdsfile(const std::string& file, const std::string& png, const renderopts& opts,
                  offscreenptr& context, std::unique_ptr<dscontext>& gl, std::string& error)
{
    std::error_code ec;
    // With ec given, a failed comparison yields false instead of throwing, so a PNG that does not
    // exist yet passes.
    if (std::filesystem::equivalent(file, png, ec)) {
        error = "its picture " + png + " would overwrite the model file itself";
        return false;
    }
    image pic;
    try {
        std::optional<scene> s = loadscenefile(file, error);
        if (!s) return false;
        // An empty text means there is something to draw, and it leaves error empty for the steps
        // below.
        error = nothingtodraw(*s);
        if (!error.empty()) return false;
        // The cast turns a negative number into a huge one, so it is refused too; with 2 models
        // only 0 and 1 pass.
        if (static_cast<std::size_t>(opts.model) >= s->models.size()) {
            error = "has " + std::to_string(s->models.size()) + " model(s), so no model " +
                    std::to_string(opts.model);
            return false;
        }
        // Damage is only reported and drawing goes on. The model must be looked at here, before
        // the scene is moved into the view.
        const std::string damaged = damageline(s->models[static_cast<std::size_t>(opts.model)]);
        if (!damaged.empty())
            std::fprintf(stderr, "tavrik-render: %s: %s\n", file.c_str(), damaged.c_str());
        if (!context) context = makeoffscreen(opts.width, opts.height, error);
        if (!context) return false;
        // Made only once an offscreen context exists; both stay with the caller for the next file.
        if (!gl) gl = makedscontext(error);
        if (!gl) return false;
        dsview v;
        startview(v, std::move(*s), opts.model);
        setview(v, opts);
        drawview(*gl, v, opts.width, opts.height);
        // Copied into pic, declared outside the try, so the PNG can be written after the view is
        // gone.
        pic = readpicture(opts);
    } catch (const std::bad_alloc&) {
        // Released in reverse order of creation, gl before the context it was made in.
        gl.reset();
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
