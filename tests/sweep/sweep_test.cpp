// Damaged files through the load path: every cut of the example and sample files and a
// few thousand seeded mutations, in-process and through the built program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "classic/listing.h"
#include "classic/loadmodel.h"
#include "core/trace.h"
#include "ds/scene/loadscene.h"
#include "ds/scene/messages.h"
#include "support/xwindow.h"
#include "sweep/damage.h"
#include "sweep/runprogram.h"
#include "sweep/verdict.h"
#include "writer.h"

using namespace tavrik::core;
using namespace tavrik::classic;
using namespace tavrik::ds;

namespace fs = std::filesystem;

namespace
{

constexpr unsigned boundseconds = 10; // no single load may take longer

struct source {
    std::string name;
    filebytes model;
    std::optional<filebytes> companion; // the .nsbtx file beside the model, if any
};

void writebytes(const fs::path& path, const filebytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own for the damaged copies, so that no other companion file lies beside them.
struct scratch {
    fs::path dir;
    explicit scratch(const std::string& name)
        : dir(fs::temp_directory_path() / ("tavrik-sweep-" + std::to_string(getpid()) + "-" + name))
    {
        fs::create_directories(dir);
    }
    ~scratch()
    {
        fs::remove_all(dir);
    }
};

// What the drawing code may rely on after a good load.
std::string checkrecords(const tables& t)
{
    for (const auto& m : t.models) {
        for (const auto& p : m.polys) {
            if (p.matid < -1 || p.matid >= static_cast<int>(m.mats.size()))
                return "polygon '" + p.name + "' has matid " + std::to_string(p.matid);
            if (p.slot < -1 || p.slot >= slotcount)
                return "polygon '" + p.name + "' has slot " + std::to_string(p.slot);
        }
        for (const auto& o : m.objs)
            if (o.storeslot < -1 || o.storeslot >= slotcount || o.restoreslot < -1 ||
                o.restoreslot >= slotcount)
                return "object '" + o.name + "' has slots " + std::to_string(o.storeslot) + ", " +
                       std::to_string(o.restoreslot);
    }
    return {};
}

// Runs `load` and the rest of main's steps before the viewer with the output captured and
// a time bound, and judges the outcome; empty when it is sound.
std::string judgeload(const filebytes& model, const std::string& label,
                      const std::function<std::optional<loadfault>(tables&, const dumpto&)>& load)
{
    char* text = nullptr;
    std::size_t textsize = 0;
    std::FILE* capture = open_memstream(&text, &textsize);
    startbound(boundseconds, label);
    tables t;
    std::optional<loadfault> fault = load(t, dumpto{capture, {}});
    if (fault && !fault->line.empty()) traceline(capture, fault->line.c_str());
    bool ok = !fault;
    if (ok) {
        listobjects(t, capture);
        ok = hasmodel(t, capture);
    }
    stopbound();
    std::fclose(capture);
    std::string output(text, textsize);
    std::free(text);
    std::string verdict = judgerun(model, ok ? 0 : 1, output);
    if (verdict.empty() && ok) verdict = checkrecords(t);
    return verdict.empty() ? verdict : label + ": " + verdict;
}

struct faultcount {
    int faults = 0;
    void add(const std::string& fault)
    {
        if (!fault.empty() && ++faults <= 10) ADD_FAILURE() << fault;
    }
};

// Every cut of the model, as it stands and with a true size word, and every cut of its
// companion file, read from memory.
void sweepcuts(const source& s, faultcount& count)
{
    std::optional<bytespan> companion;
    if (s.companion) companion = bytespan(*s.companion);
    for (bool sizeword : {false, true})
        for (std::size_t len = 0; len <= s.model.size(); ++len) {
            filebytes cut = sizeword ? cutfile(s.model, len)
                                     : filebytes(s.model.begin(), s.model.begin() + len);
            std::string label = s.name + (sizeword ? " cut to " : " first ") + std::to_string(len);
            count.add(judgeload(cut, label, [&](tables& t, const dumpto& d) {
                return loadmodelbytes(cut, companion, t, d);
            }));
        }
    if (!s.companion) return;
    for (std::size_t len = 0; len <= s.companion->size(); ++len) {
        filebytes cut = cutfile(*s.companion, len);
        std::string label = s.name + ".nsbtx cut to " + std::to_string(len);
        count.add(judgeload(s.model, label, [&](tables& t, const dumpto& d) {
            return loadmodelbytes(s.model, bytespan(cut), t, d);
        }));
    }
}

// Mutated copies of the model and of its companion file, written to files and read by
// loadmodelfile as the program does.
void sweepmutations(const source& s, std::size_t mutations, faultcount& count)
{
    scratch work(s.name);
    fs::path modelpath = work.dir / (s.name + ".tavrik"),
             companionpath = work.dir / (s.name + ".nsbtx");
    auto load = [&](tables& t, const dumpto& d) { return loadmodelfile(modelpath.c_str(), t, d); };
    if (s.companion) writebytes(companionpath, *s.companion);
    auto copies = mutatefile(s.model, mutations, 1);
    for (std::size_t k = 0; k < copies.size(); ++k) {
        writebytes(modelpath, copies[k]);
        count.add(judgeload(copies[k], s.name + " mutation " + std::to_string(k), load));
    }
    if (!s.companion) return;
    writebytes(modelpath, s.model);
    auto damaged = mutatefile(*s.companion, mutations, 2);
    for (std::size_t k = 0; k < damaged.size(); ++k) {
        writebytes(companionpath, damaged[k]);
        count.add(judgeload(s.model, s.name + ".nsbtx mutation " + std::to_string(k), load));
    }
}

void sweepinprocess(const source& s, std::size_t mutations)
{
    faultcount count;
    sweepcuts(s, count);
    sweepmutations(s, mutations, count);
    EXPECT_EQ(count.faults, 0) << s.name;
}

// Runs the built programs on cut and mutated copies of the model, many at a time: tavrik
// on `count` copies, tavrik-textures, tavrik-render, tavrik-render --ds, tavrik-scene and
// tavrik-view on `others` of them. tavrik-view draws one frame on `x`'s display, or fails to
// open a window without one.
void sweepprograms(const source& s, std::size_t count, std::size_t others, const xserver* x)
{
    scratch work(s.name + "-programs");
    std::vector<filebytes> copies = mutatefile(s.model, count / 2, 3);
    std::size_t cuts = count - count / 2;
    for (std::size_t k = 0; k < cuts; ++k)
        copies.push_back(cutfile(s.model, s.model.size() * k / cuts));
    std::vector<programrun> runs;
    std::vector<std::size_t> copyof;
    std::vector<std::string> viewenv;
    if (x) viewenv = clientenv(*x);
    auto add = [&](std::size_t k, const char* program, std::vector<std::string> args,
                   std::vector<std::string> env = {}) {
        programrun r;
        r.program = program;
        r.dir = (work.dir / std::to_string(k)).string();
        r.args = std::move(args);
        r.env = std::move(env);
        runs.push_back(r);
        copyof.push_back(k);
    };
    for (std::size_t k = 0; k < copies.size(); ++k) {
        // each copy in a folder of its own, with the companion file beside it
        fs::path dir = work.dir / std::to_string(k);
        fs::create_directories(dir / "out");
        writebytes(dir / "m.tavrik", copies[k]);
        if (s.companion) writebytes(dir / "m.nsbtx", *s.companion);
        add(k, TAVRIK_BINARY, {"m.tavrik"});
        // the other programs on every n-th copy, cuts and mutations alike
        if (k % (copies.size() / others) == 0) {
            add(k, TAVRIK_TEXTURES, {"m.tavrik", "out"});
            add(k, TAVRIK_RENDER, {"m.tavrik", "m.png"});
            add(k, TAVRIK_SCENE, {"m.tavrik"});
            add(k, TAVRIK_RENDER, {"--ds", "m.tavrik", "ds.png"});
            add(k, TAVRIK_VIEW, {"--one-frame", "m.tavrik"}, viewenv);
        }
    }
    int parallel = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    runprograms(runs, parallel, boundseconds);
    faultcount faults;
    std::size_t windows = 0; // tavrik-view runs that drew their frame
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const programrun& r = runs[i];
        if (r.program == TAVRIK_VIEW && r.status == 0) ++windows;
        const filebytes& copy = copies[copyof[i]];
        std::string fault;
        const std::string name =
            fs::path(r.program).filename().string() + (r.args[0] == "--ds" ? " --ds" : "");
        if (r.timedout)
            fault = "ran past its time bound";
        else if (sanitizerreport(r.errors))
            fault = "sanitizer report:\n" + r.errors;
        else if (r.program != TAVRIK_BINARY)
            fault = r.status == 0 || (r.status == 1 && !(r.output + r.errors).empty())
                        ? ""
                        : "exit status " + std::to_string(r.status) + " and no message";
        else if (!(r.status == 1 && r.errors.find("failed to open display") != std::string::npos))
            fault = judgerun(copy, r.status, r.output); // else the viewer could not start: no X
        if (!fault.empty())
            faults.add(s.name + " copy " + std::to_string(copyof[i]) + ", " + name + ": " + fault);
    }
    EXPECT_EQ(faults.faults, 0) << s.name;
    // the harness gives tavrik-view its display: the copies of a model that draws show some
    std::optional<bytespan> companion;
    if (s.companion) companion = bytespan(*s.companion);
    tavrik::core::result<scene> whole = loadscenebytes(s.model, companion);
    if (x && whole && nothingtodraw(*whole).empty()) {
        EXPECT_GT(windows, 0u) << s.name;
    }
}

source sourcefile(const fs::path& model)
{
    source s{model.stem().string(), readbytesof(model.string()), std::nullopt};
    fs::path companion = fs::path(model).replace_extension(".nsbtx");
    if (fs::exists(companion)) s.companion = readbytesof(companion.string());
    return s;
}

std::vector<source> samplesources()
{
    std::vector<source> out;
    if (!fs::is_directory(TAVRIK_SAMPLES)) return out;
    for (const auto& e : fs::directory_iterator(TAVRIK_SAMPLES))
        if (e.path().extension() == ".tavrik") out.push_back(sourcefile(e.path()));
    std::sort(out.begin(), out.end(),
              [](const source& a, const source& b) { return a.name < b.name; });
    return out;
}

source examplesource()
{
    return sourcefile(fs::path(TAVRIK_SOURCE) / "examples" / "example.tavrik");
}

// The example with its texture block moved into a companion file, so that the sweep
// reaches the companion lookup without the samples.
source splitexample()
{
    source whole = examplesource();
    const filebytes& f = whole.model;
    auto word = [&](std::size_t at) {
        return std::uint32_t(f[at] | f[at + 1] << 8 | f[at + 2] << 16 |
                             std::uint32_t(f[at + 3]) << 24);
    };
    std::vector<std::uint32_t> starts;
    for (int i = 0; i < (f[14] | f[15] << 8); ++i)
        starts.push_back(word(16 + 4 * i));
    std::sort(starts.begin(), starts.end());
    starts.push_back(static_cast<std::uint32_t>(f.size()));
    bytes mdl0, tex0;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        bytes block(f.begin() + starts[i], f.begin() + starts[i + 1]);
        (std::equal(block.begin(), block.begin() + 4, "TEX0") ? tex0 : mdl0) = block;
    }
    return {"examplesplit", writebmd0({mdl0}), writebtx0(tex0)};
}

} // namespace

TEST(sweep, example)
{
    sweepinprocess(examplesource(), 1500);
    sweepinprocess(splitexample(), 500);
}

TEST(sweep, samples)
{
    auto sources = samplesources();
    if (sources.empty()) GTEST_SKIP() << "no samples at " << TAVRIK_SAMPLES;
    for (const auto& s : sources)
        sweepinprocess(s, 300);
}

TEST(sweep, programs)
{
    std::string error;
    std::unique_ptr<xserver> x = startxserver(error); // none: tavrik-view cannot open a window
    sweepprograms(examplesource(), 150, 30, x.get());
    sweepprograms(splitexample(), 50, 10, x.get());
    for (const auto& s : samplesources())
        sweepprograms(s, 40, 8, x.get());
}
