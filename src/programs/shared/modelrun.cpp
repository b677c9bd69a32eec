// The model programs' runner: the files given read once, then the one input resolved once and
// built, or in batch use the inputs counted, gathered in order on this thread and built by the
// workers, each output name claimed once, the lines and the bar in input order.
#include "programs/shared/modelrun.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "ds/anim/animfiles.h"
#include "files/opencontainer.h"
#include "files/resolve.h"
#include "programs/shared/batchinputs.h"
#include "programs/shared/givenfiles.h"
#include "programs/shared/kindlines.h"
#include "programs/shared/outnames.h"
#include "programs/shared/progress.h"
#include "programs/shared/workers.h"

namespace tavrik::programs
{

namespace fs = std::filesystem;

namespace
{

// gathermodel, with the line for a file of another DS kind given as a model file.
core::result<modelbytes> gatherinput(const files::resolved& r, modelsearch& search)
{
    if (const std::string why = notamodel(r.file.what, true); !why.empty())
        return core::failure(why);
    return gathermodel(r, search);
}

// The lines of a batch on standard error, with the bar below them on a terminal.
struct progress {
    explicit progress(const reporter& to) : r(to) {}
    const reporter& r;
    std::size_t total = 0, done = 0;
    bool bar = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::string shown; // the bar as last drawn; "" when none is on the screen
};

std::size_t columns()
{
    struct winsize w {
    };
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 ? w.ws_col : 80;
}

// Takes the bar off the screen before other lines are written.
void clearbar(progress& p)
{
    if (p.shown.empty()) return;
    std::fputs("\r\033[K", stderr);
    p.shown.clear();
}

void drawbar(progress& p, const std::string& text)
{
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - p.start).count();
    p.shown = p.r.line(
        progressbar(p.done, p.total, seconds, text, columns() - 1 - p.r.program.size() - 2));
    std::fprintf(stderr, "\r\033[K%s", p.shown.c_str());
    std::fflush(stderr);
}

// What one input's build gave, for its lines.
struct result {
    std::string input, output;
    std::string wanted; // the output name it would have had, when an earlier input took it
    outcome o;
};

struct batchcount {
    std::size_t inputs = 0, failed = 0;
    std::size_t unread = 0; // parts of the containers that could not be read
    std::size_t empty = 0;  // arguments that gave no model file
    // the output folder cannot be written: nothing more is built, the outputs written before are
    // said, and the run ends with this line alone
    std::atomic<bool> stopped = false;
    std::optional<core::diagnostic> stop;
};

// The model files of the inputs, counted, and the textures they lend, every one known as an
// input before anything is written; a line for each argument that gives none. When none gives
// any, the run ends here: what could not be read is said first.
void countinputs(const modelrun& run, modelsearch& search, core::inputfiles& inputs,
                 const reporter& r, batchcount& c)
{
    core::diagnostics unread, none;
    for (const std::string& arg : run.inputs) {
        const lookedin l = forinput(
            arg, openargument(arg),
            [&](const batchinput& in) {
                ++c.inputs;
                inputs.add(files::fileondisk(in.path));
            },
            [&](files::neighbour n) {
                inputs.add(files::fileondisk(n.path));
                search.textures.push_back(std::move(n));
            },
            [&](const core::diagnostic& d) { unread.push_back(d); }, run.verbose);
        if (std::optional<core::diagnostic> d = nomodels(arg, l)) none.push_back(*d);
    }
    if (c.inputs == 0) r.report(unread);
    r.report(none);
    c.empty = none.size();
}

void finish(progress& p, const result& res, batchcount& c, const std::string& folder)
{
    if (!res.o.done && (c.stopped || (c.stop = stopsrun(folder, res.o.done.error().text)))) {
        c.stopped = true;
        return;
    }
    ++p.done;
    clearbar(p);
    printwritten(res.o);
    const bool ok = bool(res.o.done);
    std::string line = res.input + " -> " + res.output;
    if (!res.wanted.empty()) line += ", as " + res.wanted + " was written for an earlier file";
    if (!ok) line = res.input + ": FAILED: " + res.o.done.error().text;
    if (!p.bar || !ok)
        p.r.say("[" + std::to_string(p.done) + "/" + std::to_string(p.total) + "] " + line);
    p.r.report(res.o.notes);
    if (p.bar) drawbar(p, ok ? line : res.input + ": FAILED");
    c.failed += ok ? 0 : 1;
}

// Adds the files on disk that `b` was read from: the model file's, its textures' and animations'.
void addread(core::inputfiles& inputs, const modelbytes& b)
{
    inputs.add(files::fileondisk(b.path));
    if (b.textures) inputs.add(files::fileondisk(b.texturesfrom));
    for (const auto& [path, bytes] : b.anims)
        inputs.add(files::fileondisk(path));
}

// Every model file of the inputs into the folder, each gathered here and built by the workers.
void runbatch(const modelrun& run, modelsearch& search, const reporter& r,
              const std::vector<ds::animfile>& anims, core::inputfiles& inputs,
              const buildfn& build, batchcount& c)
{
    progress p(r);
    p.total = c.inputs;
    p.bar = isatty(STDERR_FILENO) != 0;
    outputnames claimed;
    const bool onefile = c.inputs == 1;
    workers w(run.jobs ? run.jobs : defaultjobs());
    forbatch(
        run.inputs,
        [&](batchinput in) {
            if (c.stopped) return;
            auto res = std::make_shared<result>();
            res->input = in.path;
            auto bytes = std::make_shared<std::optional<modelbytes>>();
            if (!in.error) {
                if (core::result<modelbytes> b = gatherinput(in.r, search))
                    *bytes = std::move(*b);
                else
                    res->o.done = b.error();
            } else {
                res->o.done = *in.error;
            }
            task t;
            if (*bytes) {
                addread(inputs, **bytes);
                const std::string name = outname(in, (*bytes)->model);
                const outputnames::claimed named = claimed.claim(name, run.extension);
                res->output = (fs::path(run.out) / named.path).string();
                if (named.renamed)
                    res->wanted = (fs::path(run.out) / (name + run.extension)).string();
                t.bytes = bytesof(**bytes);
                t.run = [&build, &anims, &inputs, &run, &c, onefile, res, bytes,
                         below = named.path] {
                    if (c.stopped) return;
                    res->o = build({res->input, std::move(**bytes), res->output, anims, onefile,
                                    batchpath(run.out, below), &inputs});
                    bytes->reset();
                };
            } else {
                t.run = [] {};
            }
            t.finish = [&, res] { finish(p, *res, c, run.out); };
            addtask(w, std::move(t));
        },
        [](files::neighbour) {},
        [&](const core::diagnostic& d) {
            addtask(w, {[] {},
                        [&, d] {
                            if (c.stopped) return; // the folder's line is the last
                            clearbar(p);
                            r.report(d);
                            ++c.unread;
                        },
                        0});
        },
        run.verbose);
    finishtasks(w);
    if (!p.shown.empty()) std::fputs("\n", stderr);
}

// The model file of the one input: the input itself, or the one model file of a folder, ROM image
// or archive; an error about what it is when it is none.
core::result<batchinput> onemodel(const std::string& input, const reporter& r, bool verbose,
                                  bool& unread)
{
    std::optional<core::result<files::resolved>> arg = openargument(input);
    if (arg && (!*arg || !files::iscontainer((*arg)->file.what))) {
        if (!*arg) return core::about(input, arg->error());
        batchinput in;
        in.path = input;
        in.r = std::move(**arg);
        return in;
    }
    std::optional<batchinput> first;
    const lookedin l = forinput(
        input, arg,
        [&](batchinput b) {
            if (!first) first = std::move(b);
        },
        {},
        [&](const core::diagnostic& d) {
            r.report(d);
            unread = true;
        },
        verbose);
    if (std::optional<core::diagnostic> none = nomodels(input, l)) return *none;
    if (l.found > 1)
        return core::diagnostic{
            core::severity::error,
            input,
            {},
            tooutputfolder(arg ? nounof((*arg)->file.what) : "a folder", l.found)};
    return std::move(*first);
}

// The one input: resolved once, gathered and built.
int runone(const modelrun& run, modelsearch& search, const reporter& r,
           const std::vector<ds::animfile>& anims, core::inputfiles& inputs, const buildfn& build)
{
    bool unread = false;
    core::result<batchinput> in = onemodel(run.inputs[0], r, run.verbose, unread);
    if (!in) {
        r.report(in.error());
        return 1;
    }
    outcome o;
    core::result<modelbytes> bytes = gatherinput(in->r, search);
    if (bytes) addread(inputs, *bytes);
    if (bytes)
        o = build(
            {in->path, std::move(*bytes), run.out, anims, true, core::named(run.out), &inputs});
    else
        o.done = bytes.error();
    printwritten(o);
    r.report(o.notes);
    if (!o.done) r.report(core::about(in->path, o.done.error()));
    if (run.after) run.after(bool(o.done), anims);
    return o.done && !unread ? 0 : 1;
}

} // namespace

int runmodels(const modelrun& run, const reporter& r, const buildfn& build)
{
    // the animation files, read once for every model file; without them no output asked for can
    // be built
    core::diagnostics errors;
    std::vector<ds::animfile> anims = readanimations(run.anims, errors);
    r.report(errors);
    // what the files that read skipped is said once none failed
    if (errors.empty())
        for (const ds::animfile& f : anims)
            r.report(ds::skipnotes(f));
    modelsearch search;
    core::diagnostics unread;
    readtextures(run.textures, search, unread);
    r.report(unread);
    if (!errors.empty() || !unread.empty()) return 1;
    search.anims = run.anims.empty() && !run.noanim;
    core::inputfiles inputs;
    for (const std::vector<std::string>* given : {&run.textures, &run.anims})
        for (const std::string& path : *given)
            inputs.add(files::fileondisk(path));
    if (!run.batch) return runone(run, search, r, anims, inputs, build);
    batchcount c;
    countinputs(run, search, inputs, r, c);
    if (c.inputs == 0) return 1;
    if (run.makeout && !makefolder(run.out, r)) return 1;
    if (std::optional<core::diagnostic> why = run.makeout ? std::nullopt : unwritable(run.out)) {
        r.report(*why);
        return 1;
    }
    runbatch(run, search, r, anims, inputs, build, c);
    if (c.stop) {
        r.report(*c.stop);
        return 1;
    }
    if (run.after) run.after(c.failed == 0, anims);
    if (c.failed)
        r.say(std::to_string(c.failed) + " of " + std::to_string(c.inputs) + " files failed");
    if (c.unread)
        r.say(core::counted(c.unread, "part", "parts") + " of the inputs could not be read");
    return c.failed || c.unread || c.empty ? 1 : 0;
}

} // namespace tavrik::programs
