// The run over input files that tavrik-render and tavrik-gltf share: the folder rule, the
// output names, the progress lines and the failure count in batch use, and the run on one file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/diagnostic.h"
#include "programs/shared/loadinput.h"
#include "programs/shared/report.h"

namespace tavrik::programs
{

// What converting one input gave.
struct outcome {
    bool ok = false;
    std::string error;                   // why it failed, one line, when not ok
    std::vector<core::diagnostic> notes; // what was met on the way, failed or not
    std::vector<std::string> written;    // one line per file written: "PATH: what it holds"
};

// Converts the input file into the output file it is given; prints nothing but what the
// program passes on as it goes (tavrik-render's --dump).
using convertfn = std::function<outcome(const std::string& input, const std::string& output)>;

// The folder rule: with two arguments or more of which the last is an existing folder, every
// argument before it is an input and the folder takes the outputs.
bool isbatch(const std::vector<std::string>& args);

struct batch {
    std::vector<std::string> inputs; // in the order given
    std::string folder;              // where the outputs go
    std::string extension;           // of every output: ".png", ".glb"
    std::string noun;                // an output in the lines: "picture", "output"
};

// The output of `input`: FOLDER/NAME.EXT, NAME being the input's file name without its
// extension.
std::string outputof(const batch& b, const std::string& input);

// Converts every input in turn and goes on past the ones that fail. Each input's lines come
// when it is done: what it wrote on standard output, then on standard error its progress line,
// "PROGRAM: [I/N] INPUT -> OUTPUT" or "PROGRAM: [I/N] INPUT: FAILED: WHY", then its notes. An
// input whose output an earlier input wrote fails without being converted. Gives the number of
// inputs that failed.
std::size_t runbatch(const batch& b, const reporter& r, const convertfn& convert);

// The end of a batch of `count` inputs: "PROGRAM: F of N files failed" when some failed; the
// exit status, 0 when none did, else 1.
int endbatch(std::size_t failed, std::size_t count, const reporter& r);

// One input into `output`: what it wrote on standard output, its notes, then when it failed
// "PROGRAM: INPUT: WHY" on standard error. The exit status, 0 or 1.
int runone(const std::string& input, const std::string& output, const reporter& r,
           const convertfn& convert);

// The DS programs' batches: every model file that files, member paths, ROM images, archives and
// folders hold, each gathered on this thread with its textures and animations and converted on
// worker threads, the lines in input order.
struct modelbatch {
    std::vector<std::string> args; // as given
    std::string folder;            // where the outputs go, each at its mirrored path there
    std::string extension;         // of every output: ".png", ".glb"
    unsigned jobs = 1;             // worker threads
};

// Converts one model, from what was gathered for it, into `output`; on a worker thread, so it
// touches nothing another input's conversion does.
using buildfn =
    std::function<outcome(const std::string& input, modelbytes bytes, const std::string& output)>;

struct batchcount {
    std::size_t inputs = 0, failed = 0;
    std::size_t unread = 0; // parts of the containers that could not be read
};

// Converts every model file of `b`'s arguments (see forbatch; the texture files among them join
// `search`) into b.folder/OUT + extension and goes on past the ones that fail. An output name an
// earlier input took gets -2, -3, ... before its extension. Each input's lines come when it is
// done, in input order: what it wrote on standard output, then on standard error its progress
// line, "PROGRAM: [I/N] INPUT -> OUTPUT" (with ", as NAME was written for an earlier file" when
// renamed) or "PROGRAM: [I/N] INPUT: FAILED: WHY", then its notes; a part of a container that
// cannot be read is a line where it was met. When standard error is a terminal the progress
// line is a bar with the count and the time left, redrawn in place.
batchcount runmodels(const modelbatch& b, modelsearch& search, const reporter& r,
                     const buildfn& build);
// The end of such a batch: "PROGRAM: F of N files failed" when some failed, "PROGRAM: U parts of
// the inputs could not be read" when some could not be; the exit status, 0 when neither.
int endmodels(const batchcount& c, const reporter& r);

// The output folder given by -o, made with its parents when missing; false, with its line on
// standard error, when it cannot be.
bool makefolder(const std::string& folder, const reporter& r);

// One model file or member path into `output`, as runone does.
int runmodel(const std::string& input, const std::string& output, modelsearch& search,
             const reporter& r, const buildfn& build);

} // namespace tavrik::programs
