// The folder rule, the output folder, and the classic batch: one output name per input, each
// claimed once, and each input's lines printed as one block when it is done.
#include "programs/shared/batch.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "core/printable.h"

namespace tavrik::programs
{

namespace fs = std::filesystem;

// Settles where outputs go, then runs a converter over the inputs and reports on each. runbatch
// names an output, claims it, converts, and asks stopsrun whether a failure condemns the whole
// folder before it prints anything about that input. unwritable is the shared probe: makefolder
// uses it up front, runbatch before its first input, and stopsrun after a failure. runone does the
// same reporting for one file without claims or probes.
void printwritten(const outcome& o)
{
    for (const std::string& line : o.written)
        std::printf("%s\n", core::printable(line).c_str());
    // Flushed so that these lines come out before what the caller then writes to standard error,
    // even when standard output is a buffered pipe.
    std::fflush(stdout);
}

bool namesfile(const std::string& output, const std::vector<std::string>& extensions,
               std::size_t inputs, std::string& error)
{
    std::error_code ec;
    // Tested before the extension, so an existing folder called shots.png still counts as a
    // folder.
    if (fs::is_directory(output, ec)) return false;
    std::string lower = output;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only the output is lowered, so `extensions` must be in lower case: "a.PNG" matches ".png". A
    // bare ".png" does not, as the name must be longer than the extension.
    for (const std::string& ext : extensions)
        if (lower.size() > ext.size() && lower.ends_with(ext)) {
            // The result stays true here, so a caller has to look at `error` as well.
            if (inputs > 1)
                error = "-o " + output +
                        " names one output file, and several inputs go to an "
                        "output folder (-o DIR)";
            return true;
        }
    return false;
}

bool makefolder(const std::string& folder, const reporter& r)
{
    std::error_code ec;
    fs::create_directories(folder, ec); // another run may make it at the same time
    if (!fs::is_directory(folder)) {
        r.report({core::severity::error,
                  folder,
                  {},
                  "cannot make the output folder" + (ec ? ": " + ec.message() : "")});
        return false;
    }
    if (std::optional<core::diagnostic> why = unwritable(folder)) {
        r.report(*why);
        return false;
    }
    return true;
}

std::optional<core::diagnostic> unwritable(const std::string& folder)
{
    // mkstemp replaces the six X's in place, so `probe` afterwards holds the real name that unlink
    // needs. An empty folder stands for the current one.
    std::string probe = (fs::path(folder.empty() ? "." : folder) / ".tavrik-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    int why = fd < 0 ? errno : 0;
    if (fd >= 0) {
        const char byte = 0;
        // A byte is written because a full disk can still let an empty file be made. close may
        // report a late write error, but the first reason is kept, and the file is removed either
        // way.
        if (write(fd, &byte, 1) != 1) why = errno;
        if (close(fd) != 0 && !why) why = errno;
        unlink(probe.c_str());
    }
    if (!why) return std::nullopt;
    return core::diagnostic{core::severity::error,
                            folder,
                            {},
                            std::string("cannot write into the output folder: ") +
                                std::strerror(why)};
}

std::optional<core::diagnostic> stopsrun(const std::string& folder, const std::string& why)
{
    // The message is tried before the probe, since one byte may still fit where a whole output did
    // not. "cannot write out/a.png: No space left on device" matches ENOSPC by its ending; any
    // other failure is left to the probe.
    if (why.starts_with("cannot write "))
        for (int e : {ENOSPC, EDQUOT, EROFS, EACCES})
            if (const std::string reason = std::strerror(e); why.ends_with(": " + reason))
                return core::diagnostic{core::severity::error,
                                        folder,
                                        {},
                                        "cannot write into the output folder: " + reason};
    return unwritable(folder);
}

bool isbatch(const std::vector<std::string>& args)
{
    std::error_code ec;
    return args.size() >= 2 && fs::is_directory(args.back(), ec);
}

std::string outputof(const batch& b, const std::string& input)
{
    // stem drops the last extension alone, so "in/tree.old.bin" becomes "tree.old" plus
    // b.extension. Inputs of the same name from two folders get the same output, which runbatch
    // catches.
    return (fs::path(b.folder) / (fs::path(input).stem().string() + b.extension)).string();
}

int runbatch(const batch& b, const reporter& r, const convertfn& convert)
{
    std::set<std::string> claimed;
    const std::size_t count = b.inputs.size();
    std::size_t failed = 0;
    std::optional<core::diagnostic> stop = unwritable(b.folder);
    for (std::size_t i = 0; i < count && !stop; ++i) {
        const std::string& input = b.inputs[i];
        const std::string output = outputof(b, input);
        outcome o;
        // insert gives false for a name claimed before; convert is then not called, so the earlier
        // output is not overwritten.
        if (!claimed.insert(output).second)
            o.done = core::failure("its " + b.noun + " " + output +
                                   " was already written for an earlier file");
        else
            o = convert(input, output);
        // Leaves before any printing, so the input that met the folder's failure gets no progress
        // line or notes, and the folder's error below speaks for it.
        if (!o.done && (stop = stopsrun(b.folder, o.done.error().text))) break;
        printwritten(o);
        const std::string at = "[" + std::to_string(i + 1) + "/" + std::to_string(count) + "] ";
        r.say(at + input + (o.done ? " -> " + output : ": FAILED: " + o.done.error().text));
        r.report(o.notes);
        failed += o.done ? 0 : 1;
    }
    if (stop) {
        r.report(*stop);
        return 1;
    }
    if (failed == 0) return 0;
    r.say(std::to_string(failed) + " of " + std::to_string(count) + " files failed");
    return 1;
}

int runone(const std::string& input, const std::string& output, const reporter& r,
           const convertfn& convert)
{
    const outcome o = convert(input, output);
    printwritten(o);
    r.report(o.notes);
    if (o.done) return 0;
    r.report(core::about(input, o.done.error()));
    return 1;
}

} // namespace tavrik::programs
