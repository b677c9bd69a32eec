// Test helpers: trace capture into memory, scratch folders, in-process runs of the load
// stages, text files.
#include "capture.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "classic/blockwalk.h"
#include "classic/listing.h"
#include "classic/loadmodel.h"
#include "core/trace.h"
#include "programs/tavrik/args.h"

using namespace tavrik::core;
using namespace tavrik::classic;
using namespace tavrik::programs;

// Runs the load stages inside the test process and hands back their printed output as a string. A
// tracecapture is a stdio stream that writes to memory; rundump and walkbmd0 pass it to the stages
// as sink or dump target and read its text once they are done. Scratch folders supply the files
// for such runs, and argvof turns words into the argv form that findfilename and execv take.
tracecapture::tracecapture() : stream(open_memstream(&buffer, &length)) {}

tracecapture::~tracecapture()
{
    // Closing comes first because it still writes to the buffer and may move it; after that the
    // buffer is the caller's to free.
    std::fclose(stream);
    std::free(buffer);
}

std::string tracecapture::text()
{
    // The buffer pointer and length are only brought up to date by a flush or close.
    std::fflush(stream);
    return std::string(buffer, length);
}

scratchdir::scratchdir()
{
    // A writable array, since mkdtemp replaces the X characters in place.
    char name[] = "/tmp/tavrik-test-XXXXXX";
    if (mkdtemp(name)) dir = name;
    EXPECT_FALSE(dir.empty()) << "cannot make a scratch folder";
}

scratchdir::~scratchdir()
{
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do. An
    // empty dir means that no folder was made.
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

std::string scratchdir::path(const std::string& name) const
{
    return dir + "/" + name;
}

std::string scratchdir::write(const std::string& name, const bytes& data) const
{
    std::string p = path(name);
    EXPECT_TRUE(writefile(p, data)) << p;
    return p;
}

std::vector<char*> argvof(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    // The pointers lead into the strings themselves, so changing or resizing words afterwards can
    // leave them dangling.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

dumprun rundump(const std::vector<std::string>& args)
{
    std::vector<std::string> storage{"tavrik"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv = argvof(storage);

    dumprun run;
    tracecapture capture;
    std::optional<std::string> name =
        findfilename(static_cast<int>(storage.size()), argv.data(), capture.sink());
    std::optional<loadfault> fault;
    if (name) fault = loadmodelfile(name->c_str(), run.t, capture.dump());
    if (!name || fault) {
        // A fault may carry an empty line; the run then fails without printing anything more.
        if (fault && !fault->line.empty()) traceline(capture.sink(), fault->line.c_str());
        run.status = 1;
    } else {
        listobjects(run.t, capture.sink());
        run.status = hasmodel(run.t, capture.sink()) ? 0 : 1;
    }
    run.out = capture.text();
    return run;
}

dumprun rundumpfile(const std::string& name)
{
    return rundump({name});
}

walkrun walkbmd0(const bytes& file)
{
    walkrun run;
    tracecapture capture;
    bytestream s{file};
    std::optional<loadfault> fault = readbmd0(s, run.t, capture.dump());
    if (fault && !fault->line.empty()) traceline(capture.sink(), fault->line.c_str());
    run.ok = !fault;
    run.out = capture.text();
    return run;
}

bool loadquietly(const std::string& path, tables& t)
{
    return !loadmodelfile(path.c_str(), t, dumpto{});
}

std::vector<std::string> splitlines(const std::string& text)
{
    // A final newline adds no empty line, but blank lines in between are kept: "a\n\nb\n" gives
    // "a", "" and "b".
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string readtextfile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
