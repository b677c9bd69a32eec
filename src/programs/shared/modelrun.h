// The one runner of the model programs (tavrik-gltf, tavrik-render --ds): their inputs read once
// and gathered with the files given, one output or a folder of them in batch use, each built by
// the program's build function; the lines and the exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/writewhole.h"
#include "ds/anim/records.h"
#include "programs/shared/batch.h"
#include "programs/shared/loadinput.h"
#include "programs/shared/report.h"

namespace tavrik::programs
{

struct modelrun {
    std::vector<std::string> inputs;   // model files, member paths; in batch use also ROM
                                       // images, archives, folders and texture files to look in
    std::string out;                   // the output file, or with `batch` the folder
    bool batch = false;                // one output per model file into the folder `out`
    bool makeout = false;              // `out` is made when missing (-o)
    std::string extension;             // of every output in batch use: ".glb", ".png"
    unsigned jobs = 0;                 // models built at once in batch use; 0: one per core
    std::vector<std::string> textures; // --textures: texture files to look in
    std::vector<std::string> anims;    // --anim: played instead of those beside each model
    bool noanim = false;               // --no-anim: none beside the models
    bool verbose = false; // --verbose: a line for each damaged member, not one per container
    // once the models are built, before a batch's last lines, with the animation files given;
    // `ok`: every output was written
    std::function<void(bool ok, const std::vector<ds::animfile>& anims)> after;
};

// What the build of one model file gets. Built on a worker thread: it touches nothing another
// model file's build does, but through what it locks.
struct buildjob {
    std::string input;  // as the lines show it
    modelbytes bytes;   // the model file and what was found for it
    std::string output; // where it goes
    // the animation files given (none: those found beside it play), and whether the run
    // converts one model file (see ds::bindsbyfit)
    const std::vector<ds::animfile>& anims;
    bool onefile = false;
    core::outpath where;                      // how `output` is written
    const core::inputfiles* inputs = nullptr; // the files the run reads: never written over
};
using buildfn = std::function<outcome(buildjob job)>;

// Runs `run` with the lines of `r`: the --textures and animation files given first (one that
// cannot be read ends the run, status 1, before anything is built), then the one model file into
// run.out or, in batch use, every model file of the inputs into FOLDER/OUT + extension, each
// output name claimed once (an output name an earlier input took gets -2, -3, ... before its
// extension). Each input's lines come when it is done, in input order: what it wrote on
// standard output, then on standard error its progress line in batch use, "PROGRAM: [I/N] INPUT
// -> OUTPUT" (with ", as NAME was written for an earlier file" when renamed) or "PROGRAM: [I/N]
// INPUT: FAILED: WHY", then its notes, and for a single input that failed "PROGRAM: INPUT: WHY";
// a part of a container that cannot be read is a line where it was met. When standard error is
// a terminal the progress line is a bar with the count and the time left, redrawn in place. A
// batch ends with "PROGRAM: F of N files failed" when some failed and "PROGRAM: U parts of the
// inputs could not be read" when some could not be. The exit status: 0 when every output was
// written and every input read.
int runmodels(const modelrun& run, const reporter& r, const buildfn& build);

} // namespace tavrik::programs
