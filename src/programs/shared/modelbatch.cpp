// The DS programs' batches: the inputs counted, then gathered in order on this thread and
// converted by the workers, each output name claimed once, the lines and the bar in input order.
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "core/printable.h"
#include "programs/shared/batch.h"
#include "programs/shared/batchinputs.h"
#include "programs/shared/outnames.h"
#include "programs/shared/progress.h"
#include "programs/shared/workers.h"

namespace tavrik::programs
{

namespace fs = std::filesystem;

namespace
{

// The lines of a batch on standard error, with the bar below them on a terminal.
struct progress {
    // Holds the reporter by reference, so the reporter has to outlive this.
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
    // 80 columns when standard error is no terminal or the terminal gives its width as 0.
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 ? w.ws_col : 80;
}

// Takes the bar off the screen before other lines are written.
void clearbar(progress& p)
{
    // With no bar drawn nothing is written, which keeps the escape sequence out of a log file.
    if (p.shown.empty()) return;
    // Back to the first column, then erase to the end of the line. This clears one row only, so a
    // bar must not wrap.
    std::fputs("\r\033[K", stderr);
    p.shown.clear();
}

void drawbar(progress& p, const std::string& text)
{
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - p.start).count();
    // The bar gets what the program's name leaves of the row: with 80 columns and a name of 11
    // characters, 80 - 1 - 11 - 2 = 66.
    p.shown = p.r.line(
        progressbar(p.done, p.total, seconds, text, columns() - 1 - p.r.program.size() - 2));
    std::fprintf(stderr, "\r\033[K%s", p.shown.c_str());
    std::fflush(stderr);
}

// What one input's conversion gave, for its lines.
struct result {
    std::string input, output;
    std::string wanted; // the output name it would have had, when an earlier input took it
    outcome o;
};

void finish(progress& p, const result& res, batchcount& c)
{
    // Counted first, so that the line and the bar include this input: the third of seven shows
    // [3/7].
    ++p.done;
    clearbar(p);
    for (const std::string& line : res.o.written)
        std::printf("%s\n", core::printable(line).c_str());
    // Standard output is buffered and standard error is not, so without the flush the paths could
    // show up after the line about them.
    std::fflush(stdout);
    std::string line = res.input + " -> " + res.output;
    if (!res.wanted.empty()) line += ", as " + res.wanted + " was written for an earlier file";
    if (!res.o.ok) line = res.input + ": FAILED: " + res.o.error;
    // With a bar, a success is shown only as the bar's text, which the next one replaces. A
    // failure also gets a line that stays.
    if (!p.bar || !res.o.ok)
        p.r.say("[" + std::to_string(p.done) + "/" + std::to_string(p.total) + "] " + line);
    p.r.report(res.o.notes);
    if (p.bar) drawbar(p, res.o.ok ? line : res.input + ": FAILED");
    c.failed += res.o.ok ? 0 : 1;
}

} // namespace

batchcount runmodels(const modelbatch& b, modelsearch& search, const reporter& r,
                     const buildfn& build)
{
    batchcount c;
    // A first walk over the arguments, before any model is gathered: it gives the total for the
    // bar and collects the texture files, so that one in a later argument can serve a model in an
    // earlier one. Unread parts are passed over here because the second walk reports them.
    forbatch(
        b.args, [&](const batchinput&) { ++c.inputs; },
        [&](files::neighbour n) { search.textures.push_back(std::move(n)); },
        [](const std::string&, const std::string&) {});
    progress p(r);
    p.total = c.inputs;
    p.bar = isatty(STDERR_FILENO) != 0;
    std::set<std::string> claimed;
    // Declared after `c` and `p`, so it is destroyed before them; the queued tasks refer to both.
    workers w(b.jobs);
    // The second walk does the work. Its texture files are ignored, as the first walk already
    // added them to `search`.
    forbatch(
        b.args,
        [&](batchinput in) {
            // Shared, because both run and finish use it after this lambda has returned.
            auto res = std::make_shared<result>();
            res->input = in.path;
            auto bytes = std::make_shared<std::optional<modelbytes>>();
            if (in.error.empty())
                *bytes = gathermodel(in.r, search, res->o.error);
            else
                res->o.error = in.error;
            task t;
            if (*bytes) {
                const std::string wanted =
                    (fs::path(b.folder) / (outname(in, (*bytes)->model) + b.extension)).string();
                // The claim is made on this thread in input order, so which input keeps a
                // contested name does not depend on how fast the workers are.
                res->output =
                    claim(claimed, (fs::path(b.folder) / outname(in, (*bytes)->model)).string(),
                          b.extension);
                if (res->output != wanted) res->wanted = wanted;
                std::error_code ec;
                // The error code keeps a failure from throwing here; it is not reported at this
                // point.
                fs::create_directories(fs::path(res->output).parent_path(), ec);
                // Measured now, since run moves the bytes away.
                t.bytes = bytesof(**bytes);
                t.run = [&build, res, bytes] {
                    res->o = build(res->input, std::move(**bytes), res->output);
                    // Frees the model's memory as soon as it is built, not when the last copy of
                    // the task goes.
                    bytes->reset();
                };
            } else {
                // An input that could not be gathered still becomes a task, so that its FAILED
                // line comes in its turn.
                t.run = [] {};
            }
            t.finish = [&, res] { finish(p, *res, c); };
            addtask(w, std::move(t));
        },
        [](files::neighbour) {},
        [&](const std::string& path, const std::string& text) {
            // Queued with no work and a size of 0, so the error is written in its place among the
            // inputs' lines and not in the middle of a drawn bar.
            addtask(w, {[] {},
                        [&, path, text] {
                            clearbar(p);
                            r.report({core::severity::error, path, {}, text});
                            ++c.unread;
                        },
                        0});
        });
    finishtasks(w);
    // The last bar stays on the screen; the newline puts what follows on a row of its own.
    if (!p.shown.empty()) std::fputs("\n", stderr);
    return c;
}

int endmodels(const batchcount& c, const reporter& r)
{
    if (c.failed)
        r.say(std::to_string(c.failed) + " of " + std::to_string(c.inputs) + " files failed");
    if (c.unread)
        r.say(core::counted(c.unread, "part", "parts") + " of the inputs could not be read");
    // Unread parts make the status 1 even when every model file found was converted.
    return c.failed || c.unread ? 1 : 0;
}

bool makefolder(const std::string& folder, const reporter& r)
{
    std::error_code ec;
    fs::create_directories(folder, ec); // another run may make it at the same time
    // Decided by whether the folder is there, not by `ec`, so one that already existed will do.
    if (fs::is_directory(folder)) return true;
    r.report({core::severity::error,
              folder,
              {},
              "cannot make the output folder" + (ec ? ": " + ec.message() : "")});
    return false;
}

int runmodel(const std::string& input, const std::string& output, modelsearch& search,
             const reporter& r, const buildfn& build)
{
    outcome o;
    std::optional<files::resolved> in = openinput(input, o.error);
    std::optional<modelbytes> bytes;
    if (in) bytes = gathermodel(*in, search, o.error);
    // Each step runs only if the one before gave something, and leaves its reason in o.error.
    // build then replaces the whole outcome.
    if (bytes) o = build(input, std::move(*bytes), output);
    for (const std::string& line : o.written)
        std::printf("%s\n", core::printable(line).c_str());
    // Flushed before the notes, so that the written paths come first when both streams go to one
    // terminal.
    std::fflush(stdout);
    r.report(o.notes);
    if (o.ok) return 0;
    r.report({core::severity::error, input, {}, o.error});
    return 1;
}

} // namespace tavrik::programs
