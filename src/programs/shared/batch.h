// What the batch runs share: the folder rule, what building one output gives and its lines, the
// output folder of -o; and the classic reading's run over its input files (tavrik-render without
// --ds): the output names, the progress lines and the failure count in batch use, and the run on
// one file.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "programs/shared/report.h"

namespace tavrik::programs
{

// What converting one input gave.
struct outcome {
    core::result<void> done;          // why it failed, one line, when it did
    core::diagnostics notes;          // what was met on the way, failed or not
    std::vector<std::string> written; // one line per file written: "PATH: what it holds"
};

// What an input wrote, on standard output, before its lines on standard error.
void printwritten(const outcome& o);

// The folder rule: with two arguments or more of which the last is an existing folder, every
// argument before it is an input and the folder takes the outputs.
bool isbatch(const std::vector<std::string>& args);

// Whether -o `output` names one output file rather than a folder: it ends in one of
// `extensions` (".png"; any case) and names no folder on disk. Its one input then goes there, as
// in the form whose last argument names the output; with `inputs` more than one, `error` says
// that they go to a folder.
bool namesfile(const std::string& output, const std::vector<std::string>& extensions,
               std::size_t inputs, std::string& error);

// The output folder given by -o, made with its parents when missing; false, with its line on
// standard error, when it cannot be or files cannot be written into it (see unwritable).
bool makefolder(const std::string& folder, const reporter& r);

// None when a file can be made and written in the folder `folder` (one is, and removed), else
// the error "FOLDER: cannot write into the output folder: WHY" with the system's reason
// ("Permission denied", "No space left on device", "Read-only file system"). A run asks it
// before its first output and again when an output fails: once it gives the error, the run
// says that line and stops, status 1, rather than failing every output after it.
std::optional<core::diagnostic> unwritable(const std::string& folder);
// unwritable's line when the output that failed with `why` failed for its folder: its writer
// says "cannot write ...: WHY" with a reason that the folder's file system gives for every file
// (no space, no quota, read-only, no permission), or the folder cannot be written into now.
std::optional<core::diagnostic> stopsrun(const std::string& folder, const std::string& why);

// Converts the input file into the output file it is given; prints nothing but what the
// program passes on as it goes (tavrik-render's --dump).
using convertfn = std::function<outcome(const std::string& input, const std::string& output)>;

struct batch {
    std::vector<std::string> inputs; // in the order given
    std::string folder;              // where the outputs go
    std::string extension;           // of every output: ".png"
    std::string noun;                // an output in the lines: "picture"
};

// The output of `input`: FOLDER/NAME.EXT, NAME being the input's file name without its
// extension.
std::string outputof(const batch& b, const std::string& input);

// Converts every input in turn and goes on past the ones that fail. Each input's lines come
// when it is done: what it wrote on standard output, then on standard error its progress line,
// "PROGRAM: [I/N] INPUT -> OUTPUT" or "PROGRAM: [I/N] INPUT: FAILED: WHY", then its notes. An
// input whose output an earlier input wrote fails without being converted: the classic
// reading's outputs are never renamed. The batch ends with "PROGRAM: F of N files failed" when
// some failed, or with unwritable's line alone when the folder cannot be written into. The exit
// status, 0 when none failed, else 1.
int runbatch(const batch& b, const reporter& r, const convertfn& convert);

// One input into `output`: what it wrote on standard output, its notes, then when it failed
// "PROGRAM: INPUT: WHY" on standard error. The exit status, 0 or 1.
int runone(const std::string& input, const std::string& output, const reporter& r,
           const convertfn& convert);

} // namespace tavrik::programs
