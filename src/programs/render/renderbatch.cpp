// renderall: the animation files, then the one picture or the batch through the batch runner.
#include "programs/render/renderbatch.h"

#include <cstdio>
#include <string>

#include "ds/anim/animfiles.h"
#include "programs/render/renderds.h"
#include "programs/render/renderfile.h"
#include "programs/shared/batch.h"
#include "programs/shared/loadinput.h"
#include "programs/shared/workers.h"

namespace tavrik::programs
{

using ds::animfile;
using gl::dscontext;
using gl::offscreenptr;

namespace
{

// A batch worker's own offscreen context and DS program, made on its thread and ended there.
struct workergl {
    offscreenptr context;
    std::unique_ptr<dscontext> gl; // made in `context`, so ended before it
};

// The --textures files; false, with a line each, when one cannot be read.
bool readtextures(const renderopts& opts, modelsearch& search, const reporter& r)
{
    bool ok = true;
    for (const std::string& path : opts.textures) {
        std::string error;
        if (std::optional<files::neighbour> n = readtexturefile(path, error))
            search.textures.push_back(std::move(*n));
        else
            ok = false, r.report({core::severity::error, path, {}, error});
    }
    return ok;
}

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
    // the animation files, read once for every model file; without them no picture asked for
    // can be drawn
    std::vector<core::diagnostic> errors;
    const std::vector<animfile> anims = readanimations(opts.anims, errors);
    r.report(errors);
    if (!errors.empty()) return 1;
    for (const animfile& f : anims)
        r.report(ds::skipnotes(f));
    offscreenptr context;
    std::unique_ptr<dscontext> gl; // the DS view's program, made in `context` and kept with it
    if (!opts.ds) {
        std::FILE* dump = opts.dump ? stderr : nullptr;
        const convertfn render = [&](const std::string& file, const std::string& png) {
            outcome o;
            o.ok = renderfile(file, png, opts, context, dump, o.error);
            return o;
        };
        if (!opts.batch) return runone(opts.files[0], opts.out, r, render);
        const batch b{opts.files, opts.out, ".png", "picture"};
        return endbatch(runbatch(b, r, render), b.inputs.size(), r);
    }
    modelsearch search;
    if (!readtextures(opts, search, r)) return 1;
    search.anims = anims.empty() && !opts.noanim;
    hidefound hidden;
    if (!opts.batch) {
        const int status = runmodel(
            opts.files[0], opts.out, search, r,
            [&](const std::string& file, modelbytes bytes, const std::string& png) {
                return renderdsfile(file, std::move(bytes), png, opts, anims, context, gl, hidden);
            });
        saynothidden(opts, hidden, r);
        return status;
    }
    if (!opts.output.empty() && !makefolder(opts.output, r)) return 1;
    const batchcount c =
        runmodels({opts.files, opts.out, ".png", opts.jobs ? opts.jobs : defaultjobs()}, search, r,
                  [&](const std::string& file, modelbytes bytes, const std::string& png) {
                      thread_local workergl mine;
                      return renderdsfile(file, std::move(bytes), png, opts, anims, mine.context,
                                          mine.gl, hidden);
                  });
    saynothidden(opts, hidden, r);
    return endmodels(c, r);
}

} // namespace tavrik::programs
