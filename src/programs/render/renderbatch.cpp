// renderall: the single picture or the batch loop, with its progress and failure lines.
#include "programs/render/renderbatch.h"

#include <cstdio>
#include <set>
#include <string>

#include "ds/anim/animfiles.h"
#include "programs/render/renderds.h"
#include "programs/render/renderfile.h"

namespace tavrik::programs
{

using ds::animfile;
using ds::readanimfiles;
using gl::dscontext;
using gl::offscreenptr;

int renderall(const renderopts& opts)
{
    std::FILE* dump = opts.dump ? stderr : nullptr;
    std::string error;
    offscreenptr context;
    std::unique_ptr<dscontext> gl; // the DS view's program, made in `context` and kept with it
    // the animation files, read once for every model file; without them no picture asked for
    // can be drawn
    std::vector<std::string> failures, warnings;
    const std::vector<animfile> anims = readanimfiles(opts.anims, failures, warnings);
    for (const std::string& line : failures)
        std::fprintf(stderr, "tavrik-render: %s\n", line.c_str());
    if (!failures.empty()) return 1;
    for (const std::string& line : warnings)
        std::fprintf(stderr, "tavrik-render: %s\n", line.c_str());
    auto render = [&](const std::string& file, const std::string& png) {
        return opts.ds ? renderdsfile(file, png, opts, anims, context, gl, error)
                       : renderfile(file, png, opts, context, dump, error);
    };
    if (!opts.batch) {
        if (render(opts.files[0], opts.out)) return 0;
        std::fprintf(stderr, "tavrik-render: %s: %s\n", opts.files[0].c_str(), error.c_str());
        return 1;
    }
    std::set<std::string> written;
    const std::size_t count = opts.files.size();
    std::size_t failed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& file = opts.files[i];
        std::string png = opts.out;
        if (png.back() != '/') png += '/';
        png += pngname(file);
        bool ok;
        if (!written.insert(png).second) {
            error = "its picture " + png + " was already written for an earlier file";
            ok = false;
        } else {
            ok = render(file, png);
        }
        if (ok)
            std::fprintf(stderr, "tavrik-render: [%zu/%zu] %s -> %s\n", i + 1, count, file.c_str(),
                         png.c_str());
        else
            std::fprintf(stderr, "tavrik-render: [%zu/%zu] %s: FAILED: %s\n", i + 1, count,
                         file.c_str(), error.c_str());
        failed += ok ? 0 : 1;
    }
    if (failed == 0) return 0;
    std::fprintf(stderr, "tavrik-render: %zu of %zu files failed\n", failed, count);
    return 1;
}

} // namespace tavrik::programs
