// renderall: tavrik's picture through the classic batch, the DS view's through the model runner.
#include "programs/render/renderbatch.h"

#include <cstdio>
#include <string>

#include "programs/render/renderds.h"
#include "programs/render/renderfile.h"
#include "programs/shared/modelrun.h"

namespace tavrik::programs
{

using gl::dscontext;
using gl::offscreenptr;

namespace
{

// An offscreen context and DS program: a batch worker's own, made on its thread and ended there.
struct workergl {
    offscreenptr context;
    std::unique_ptr<dscontext> gl; // made in `context`, so ended before it
};

// One line for each --hide name that no model drawn has, when some model was.
void saynothidden(const renderopts& opts, const hidefound& hidden, const reporter& r)
{
    if (!hidden.drawing) return;
    for (std::size_t k = 0; k < opts.hide.size(); ++k)
        if (k >= hidden.found.size() || !hidden.found[k])
            r.report({core::severity::warning,
                      {},
                      {},
                      "--hide '" + opts.hide[k] +
                          "': no model drawn has a node or material of that name"});
}

} // namespace

int renderall(const renderopts& opts)
{
    const reporter r{"tavrik-render"};
    if (!opts.ds) {
        offscreenptr context;
        std::FILE* dump = opts.dump ? stderr : nullptr;
        const convertfn render = [&](const std::string& file, const std::string& png) {
            outcome o;
            std::string error;
            if (!renderfile(file, png, opts, context, dump, error)) o.done = core::failure(error);
            return o;
        };
        if (!opts.batch) return runone(opts.files[0], opts.out, r, render);
        const batch b{opts.files, opts.out, ".png", "picture"};
        return runbatch(b, r, render);
    }
    hidefound hidden;
    modelrun m;
    m.inputs = opts.files;
    m.out = opts.out;
    m.batch = opts.batch;
    m.makeout = !opts.output.empty();
    m.extension = ".png";
    m.jobs = opts.jobs;
    m.textures = opts.textures;
    m.anims = opts.anims;
    m.noanim = opts.noanim;
    m.verbose = opts.verbose;
    m.after = [&](bool, const std::vector<ds::animfile>&) { saynothidden(opts, hidden, r); };
    workergl single; // the one picture's, ended here
    return runmodels(m, r, [&](buildjob job) {
        if (!opts.batch)
            return renderdsfile(std::move(job), opts, single.context, single.gl, hidden);
        thread_local workergl mine;
        return renderdsfile(std::move(job), opts, mine.context, mine.gl, hidden);
    });
}

} // namespace tavrik::programs
