// renderall: the animation files, then the one picture or the batch through the batch runner.
#include "programs/render/renderbatch.h"

#include <cstdio>
#include <string>

#include "ds/anim/animfiles.h"
#include "programs/render/renderds.h"
#include "programs/render/renderfile.h"
#include "programs/shared/batch.h"

namespace tavrik::programs
{

using ds::animfile;
using ds::readanimfiles;
using gl::dscontext;
using gl::offscreenptr;

int renderall(const renderopts& opts)
{
    const reporter r{"tavrik-render"};
    // the animation files, read once for every model file; without them no picture asked for
    // can be drawn
    std::vector<core::diagnostic> errors;
    const std::vector<animfile> anims = readanimfiles(opts.anims, errors);
    r.report(errors);
    if (!errors.empty()) return 1;
    for (const animfile& f : anims)
        r.report(ds::skipnotes(f));
    std::FILE* dump = opts.dump ? stderr : nullptr;
    offscreenptr context;
    std::unique_ptr<dscontext> gl; // the DS view's program, made in `context` and kept with it
    const convertfn render = [&](const std::string& file, const std::string& png) {
        if (opts.ds) return renderdsfile(file, png, opts, anims, context, gl);
        outcome o;
        o.ok = renderfile(file, png, opts, context, dump, o.error);
        return o;
    };
    if (!opts.batch) return runone(opts.files[0], opts.out, r, render);
    const batch b{opts.files, opts.out, ".png", "picture"};
    return endbatch(runbatch(b, r, render), b.inputs.size(), r);
}

} // namespace tavrik::programs
