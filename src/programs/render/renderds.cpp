// renderdsfile: the scene of a model file and its animations, frames of the DS view headless,
// the PNGs or the animated WebP.
#include "programs/render/renderds.h"

#include <filesystem>
#include <new>

#include "core/writepng.h"
#include "ds/scene/messages.h"
#include "gl/ds/play.h"
#include "gl/ds/view.h"
#include "programs/render/renderfile.h"
#include "programs/render/webpanim.h"

namespace tavrik::programs
{

using core::counted;
using core::diagnostic;
using core::image;
using core::severity;
using core::writepng;
using ds::animfile;
using ds::damagenote;
using ds::modelanims;
using ds::nothingtodraw;
using ds::scene;
using ds::scenemodel;
using gl::drawview;
using gl::dscontext;
using gl::dsview;
using gl::makedscontext;
using gl::makeoffscreen;
using gl::offscreenptr;
using gl::playing;
using gl::setjoint;
using gl::startview;

namespace
{

// The switches as the window's keys would leave them, set before the view frames the model.
void setswitches(dsview& v, const renderopts& opts)
{
    v.settings.texturing = opts.texturing;
    v.settings.colouring = opts.colouring;
    v.settings.wireframe = opts.wireframe;
    v.settings.culling = opts.culling;
    v.settings.filtering = opts.filtering;
    v.settings.lighting = opts.lighting;
    v.settings.lights = opts.lights;
    v.settings.alpha0 = opts.alpha0;
}

// The camera as the window's drags would leave it.
void setcamera(dsview& v, const renderopts& opts)
{
    v.camera.yaw += opts.roty;
    v.camera.pitch += opts.rotx;
    v.camera.zoom = opts.zoomgiven ? opts.zoom : 1.0f;
}

// --fit as given; else with animations asked for, the box over every frame they play.
gl::fit framingof(const renderopts& opts)
{
    if (opts.fitgiven) return opts.fitall ? gl::fit::all : gl::fit::rest;
    const bool animated = opts.sequence || opts.framegiven || !opts.anims.empty();
    return animated ? gl::fit::all : gl::fit::rest;
}

// The frames a run draws: --frames A:B:S, else the one frame; and each one's picture name.
struct framerange {
    // Both ends are included, and the step must be above zero for the loops over the range to end.
    long first, last, step;
};
// A single frame is a range of one, so the drawing loop needs no case of its own.
framerange framesof(const renderopts& opts)
{
    if (!opts.sequence) return {opts.frame, opts.frame, 1};
    return {opts.firstframe, opts.lastframe, opts.framestep};
}
// Only a sequence of PNGs gets a name per frame; a single picture and an animated WebP use the
// given path unchanged.
std::string picturename(const renderopts& opts, const std::string& png, long frame)
{
    return opts.sequence && !opts.webp ? framename(png, static_cast<int>(frame)) : png;
}

// Milliseconds from the first frame drawn to `frame`, at the DS's 30 frames a second.
int timeof(const framerange& frames, long frame)
{
    // Adding 15, half the divisor, rounds to the nearest millisecond: one frame on is 1015 / 30 =
    // 33, two are 67, three are 100. Counting from the first frame each time keeps rounding errors
    // from adding up.
    return static_cast<int>(((frame - frames.first) * 1000 + 15) / 30);
}

} // namespace

outcome renderdsfile(buildjob job, const renderopts& opts, offscreenptr& context,
                     std::unique_ptr<dscontext>& gl, hidefound& hidden)
{
    outcome o;
    std::string error;
    const std::string& file = job.input;
    const std::string& png = job.output;
    auto failed = [&] {
        o.done = core::failure(error);
        return o;
    };
    const framerange frames = framesof(opts);
    for (long f = frames.first; f <= frames.last; f += frames.step) {
        const std::string name = picturename(opts, png, f);
        std::error_code ec;
        if (std::filesystem::equivalent(file, name, ec)) {
            error = "its picture " + name + " would overwrite the model file itself";
            return failed();
        }
    }
    try {
        core::result<loadedmodel> l = buildmodel(std::move(job.bytes));
        if (!l) {
            o.done = l.error();
            return o;
        }
        o.notes = std::move(l->notes);
        std::optional<scene> s = std::move(l->s);
        const bool given = !job.anims.empty();
        const std::vector<animfile>& anims = given ? job.anims : l->anims;
        error = nothingtodraw(*s);
        if (!error.empty()) return failed();
        if (static_cast<std::size_t>(opts.model) >= s->models.size()) {
            error = "has " + counted(s->models.size(), "model", "models") + ", so no model " +
                    std::to_string(opts.model);
            return failed();
        }
        const scenemodel& drawn = s->models[static_cast<std::size_t>(opts.model)];
        for (const ds::scenewarning& w : s->warnings)
            o.notes.push_back({severity::warning, file, {}, ds::warningline(w, "drawn")});
        if (std::optional<diagnostic> d = damagenote(drawn, file)) o.notes.push_back(*d);
        std::vector<std::string> warnings;
        // animations of other names fit only the files given, in a run of one model
        const bool byfit = ds::bindsbyfit(*s, given, job.onefile);
        std::vector<modelanims> bound = ds::bindall(*s, anims, byfit, warnings);
        for (const std::string& w : warnings)
            o.notes.push_back({severity::warning, file, {}, w});
        const std::size_t joints = bound[static_cast<std::size_t>(opts.model)].joints.size();
        if (opts.jointgiven && static_cast<std::size_t>(opts.joint) >= joints) {
            error = "model " + std::to_string(drawn.index) + " '" + drawn.name + "' plays " +
                    counted(joints, "joint animation", "joint animations") +
                    ", so no joint animation " + std::to_string(opts.joint);
            return failed();
        }
        if (!context) context = makeoffscreen(opts.width, opts.height, error, true);
        if (!context) return failed();
        if (!gl) gl = makedscontext(error);
        if (!gl) return failed();
        const std::string what = "model " + std::to_string(drawn.index) + " '" + drawn.name +
                                 "', " + std::to_string(opts.width) + "x" +
                                 std::to_string(opts.height);
        {
            const std::lock_guard<std::mutex> hold(hidden.lock);
            hidden.drawing = true;
            hidden.found.resize(opts.hide.size());
            for (std::size_t k = 0; k < opts.hide.size(); ++k)
                hidden.found[k] = hidden.found[k] || gl::hasname(drawn, opts.hide[k]);
        }
        dsview v;
        v.hide = opts.hide;
        v.framing = framingof(opts);
        setswitches(v, opts);
        startview(v, std::move(*s), opts.model, std::move(bound));
        setcamera(v, opts);
        setjoint(v, opts.joint);
        const std::string invisible = gl::invisibleshown(v);
        if (!invisible.empty()) o.notes.push_back({severity::warning, file, {}, invisible});
        webpanimptr anim;
        if (opts.webp && !(anim = startwebp(opts.width, opts.height, error))) return failed();
        long f = frames.first;
        for (; f <= frames.last; f += frames.step) {
            v.frame = static_cast<int>(f);
            drawview(*gl, v, opts.width, opts.height);
            const image pic = readpicture(opts);
            if (anim) {
                if (!addwebp(*anim, pic, timeof(frames, f), error)) return failed();
                continue;
            }
            const std::string name = picturename(opts, png, f);
            // a frame's own name is a single picture's, in a folder as given
            const core::outpath at = name == png ? job.where : core::named(name);
            if (!writepng(at, pic, error, job.inputs)) {
                error = "cannot write " + name + ": " + error;
                return failed();
            }
            o.written.push_back(name + ": " + what +
                                (playing(v) ? ", frame " + std::to_string(f) : ""));
        }
        // the last frame shows until the next one would be drawn
        if (anim) {
            if (!writewebp(*anim, timeof(frames, f), job.where, job.inputs, error)) return failed();
            o.written.push_back(png + ": " + what + ", frames " + std::to_string(frames.first) +
                                " to " + std::to_string(frames.last) +
                                (frames.step > 1 ? " every " + std::to_string(frames.step) : ""));
        }
    } catch (const std::bad_alloc&) {
        gl.reset();
        context.reset(); // its state is not known any more; the next file gets a fresh one
        error = "not enough memory for a " + std::to_string(opts.width) + "x" +
                std::to_string(opts.height) + " picture";
        return failed();
    }
    return o;
}

} // namespace tavrik::programs
