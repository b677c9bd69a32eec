// Damaged ROM images, archives and compressed files: cut and mutated copies of a small ROM
// image of archives (plain, compressed in each form, named, nested) and of the real archives,
// walked in-process with every model loaded as the DS programs load it, and given to the built
// programs (tavrik-files, and tavrik-gltf and tavrik-render --ds in batch use). Each run ends
// with status 0 or 1, in its time bound, with its lines in their form, and no run takes more
// than 1 GiB.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include "animwriter.h"
#include "files/walk.h"
#include "filewriter.h"
#include "programs/shared/loadinput.h"
#include "sweep/damage.h"
#include "sweep/runprogram.h"
#include "sweep/verdict.h"

using namespace tavrik;

namespace fs = std::filesystem;

namespace
{

constexpr unsigned boundseconds = 10;

struct containersource {
    std::string name;
    filebytes bytes;
    bool rom = false; // damage past the header keeps its CRC true, so that it reaches the tables
};

bytes model(const std::string& name, const std::string& texture)
{
    wmodel m;
    m.name = name;
    m.objs = {{"o", 0, {fxone, 0, 0}, 0, 0, {}}};
    m.mats = {{"mat", 0}};
    m.texrefs = {{texture, 0, {}}};
    m.palrefs = {{texture + "_pl", 0, {}}};
    m.polys = {{"p", {}}};
    m.code = {0x04, 0, 0, 0, 0x01};
    return writebmd0({writemdl0({m})});
}

bytes textures(const std::string& name)
{
    wtex0 t;
    t.textures = {{name, 3, 0, 0, false, bytes(32, 0x21), {}}};
    t.palettes = {{name + "_pl", std::vector<std::uint16_t>(16, 0x1234), -1}};
    return writebtx0(writetex0(t));
}

bytes joints(const std::string& name)
{
    wjoint j;
    j.frames = 2;
    return writeanimfile("BCA0", "JNT0", {{name, writejoint(j)}});
}

// A compact ROM image of every container form, its models' textures in other members.
containersource fixture()
{
    wrom r;
    r.compact = true;
    r.root = {
        wfolder("a",
                {wfile("1", writenarc({model("hero", "skin"), textures("skin"), joints("hero")})),
                 wfile("2", lz10(writenarc({model("ship", "hull"), textures("hull")})))}),
        wfile("named",
              lz11(writenarc(std::vector<wentry>{
                  wfile("m.tavrik", rle(model("m", "t"))), wfile("m.NSBTX", textures("t")),
                  wfolder("in", {wfile("deep", writenarc({writenarc({model("d", "skin")})}))})}))),
        wfile("loose.tavrik", lz11(model("loose", "none"), true))};
    return {"fixture", writerom(r), true};
}

std::vector<containersource> sources()
{
    std::vector<containersource> out{fixture()};
    for (const char* name : {"lobby.narc", "show.narc"}) {
        const filebytes b = readbytesof(std::string(TAVRIK_SAMPLES) + "/" + name);
        if (!b.empty()) out.push_back({name, b, false});
    }
    return out;
}

// Cuts and mutations of `s`; a ROM image's header and CRC made true again, an archive's size
// word kept by the damage helpers.
std::vector<filebytes> copiesof(const containersource& s, std::size_t cuts, std::size_t mutations)
{
    std::vector<filebytes> copies = mutatefile(s.bytes, mutations, 23);
    for (std::size_t k = 1; k <= cuts; ++k)
        copies.push_back(cutfile(s.bytes, s.bytes.size() * k / (cuts + 1)));
    if (s.rom)
        for (filebytes& c : copies) {
            if (c.size() < 0x200) continue;
            std::copy_n(s.bytes.begin(), 0x160, c.begin()); // the header as written
            const std::uint16_t crc = romcrc(c, 0x15E);
            c[0x15E] = std::uint8_t(crc), c[0x15F] = std::uint8_t(crc >> 8);
        }
    return copies;
}

// Every member of the copy walked, every model loaded with its textures and animations found
// beside it as the DS programs load it; how many took textures from another file.
std::size_t walkcopy(const filebytes& copy)
{
    tavrik::core::result<files::fileinfo> f = files::peekfile(files::memoryregion(copy));
    tavrik::core::result<files::container> c = f ? files::opencontainer(*f) : f.error();
    if (!c) return 0;
    std::size_t textured = 0;
    programs::modelsearch search;
    search.anims = true;
    tavrik::core::diagnostics problems;
    files::walk(
        std::make_shared<const files::container>(std::move(*c)),
        [&](const files::item& it) {
            if (it.file.what != files::kind::model) return;
            const files::resolved m{it.path, it.file, it.parent, it.in, it.index};
            tavrik::core::result<programs::loadedmodel> l = programs::loadmodel(m, search);
            textured += l && !l->texturesfrom.empty();
        },
        problems);
    return textured;
}

// Empty when a run of tavrik-files is sound: its listing or picture lines in their form, a
// line on standard error for each failure, status 1 when there is one.
std::string judgefiles(const programrun& r, bool pictures)
{
    if (r.timedout) return "ran past its time bound";
    if (sanitizerreport(r.errors)) return "sanitizer report:\n" + r.errors;
    if (r.status != 0 && r.status != 1) return "exit status " + std::to_string(r.status);
    std::istringstream err(r.errors), out(r.output);
    std::size_t failures = 0;
    for (std::string line; std::getline(err, line);) {
        if (line.rfind("tavrik-files: c.bin", 0) != 0) return "a line on standard error: " + line;
        failures += line.find("no palette of its block holds them") == std::string::npos;
    }
    if ((failures > 0) != (r.status == 1))
        return "status " + std::to_string(r.status) + " with " + std::to_string(failures) +
               " failure lines";
    for (std::string line; std::getline(out, line);) {
        std::istringstream words(line);
        std::string a, b, c, d;
        words >> a >> b >> c >> d;
        const bool sound = pictures ? a.rfind("pics/", 0) == 0 && b.find('x') != std::string::npos
                                    : !d.empty() && d.rfind("c.bin", 0) == 0;
        if (!sound) return "a line on standard output: " + line;
    }
    return "";
}

// Empty when a batch run of tavrik-gltf or tavrik-render --ds is sound: its lines in their
// form, status 1 exactly when its last lines count what failed or could not be read, or one
// says it holds no model file.
std::string judgebatch(const programrun& r, const std::string& program)
{
    if (r.timedout) return "ran past its time bound";
    if (sanitizerreport(r.errors)) return "sanitizer report:\n" + r.errors;
    if (r.status != 0 && r.status != 1) return "exit status " + std::to_string(r.status);
    std::istringstream err(r.errors), out(r.output);
    bool failed = false, counted = false;
    for (std::string line; std::getline(err, line);) {
        if (line.rfind(program + ": ", 0) != 0) return "a line on standard error: " + line;
        failed = failed || line.find(": FAILED: ") != std::string::npos;
        counted = counted || line.find(" files failed") != std::string::npos ||
                  line.find(" of the inputs could not be read") != std::string::npos ||
                  line.find(": no model files") != std::string::npos;
    }
    if (failed && !counted) return "a failure that the last lines do not count";
    if (counted != (r.status == 1)) return "status " + std::to_string(r.status) + ":\n" + r.errors;
    for (std::string line; std::getline(out, line);)
        if (line.rfind("out/", 0) != 0) return "a line on standard output: " + line;
    return "";
}

} // namespace

TEST(containersweep, inprocess)
{
    for (const containersource& s : sources()) {
        SCOPED_TRACE(s.name);
        const std::vector<filebytes> copies =
            copiesof(s, s.name == "fixture" ? 300 : 40, s.name == "fixture" ? 1500 : 150);
        std::size_t textured = 0;
        for (std::size_t k = 0; k < copies.size(); ++k) {
            startbound(boundseconds, s.name + " copy " + std::to_string(k));
            textured += walkcopy(copies[k]);
            stopbound();
        }
        // most copies still reach the textures in other members
        if (s.name != "show.narc") {
            EXPECT_GT(textured, copies.size());
        }
    }
}

TEST(containersweep, programs)
{
    const fs::path work =
        fs::temp_directory_path() / ("tavrik-containersweep-" + std::to_string(::getpid()));
    std::vector<programrun> runs;
    std::vector<std::string> labels;
    for (const containersource& s : sources()) {
        const std::vector<filebytes> copies =
            copiesof(s, s.name == "fixture" ? 40 : 8, s.name == "fixture" ? 200 : 30);
        for (std::size_t k = 0; k < copies.size(); ++k) {
            const fs::path dir = work / (s.name + "-" + std::to_string(k));
            fs::create_directories(dir);
            writefile((dir / "c.bin").string(), copies[k]);
            programrun r;
            r.program = TAVRIK_FILES;
            r.dir = dir.string();
            r.args = {"--all", "c.bin"};
            runs.push_back(r);
            labels.push_back(s.name + " copy " + std::to_string(k) + ", tavrik-files");
            r.args = {"--images", "pics", "--extract", "out", "c.bin"};
            runs.push_back(r);
            labels.push_back(s.name + " copy " + std::to_string(k) + ", tavrik-files --images");
            if (k % 2 == 0) {
                r.program = TAVRIK_GLTF;
                r.args = {"--jobs", "2", "-o", "out", "c.bin"};
                runs.push_back(r);
                labels.push_back(s.name + " copy " + std::to_string(k) + ", tavrik-gltf");
            }
            if (k % 8 == 0) {
                r.program = TAVRIK_RENDER;
                r.args = {"--ds", "--size", "32", "--jobs", "2", "-o", "out", "c.bin"};
                runs.push_back(r);
                labels.push_back(s.name + " copy " + std::to_string(k) + ", tavrik-render --ds");
            }
        }
    }
    runprograms(runs, int(std::max(2u, std::thread::hardware_concurrency())), boundseconds);
    int faults = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string program = fs::path(runs[i].program).filename().string();
        const std::string fault = program == "tavrik-files"
                                      ? judgefiles(runs[i], runs[i].args[0] == "--images")
                                      : judgebatch(runs[i], program);
        if (!fault.empty() && ++faults <= 10) ADD_FAILURE() << labels[i] << ": " << fault;
    }
    EXPECT_EQ(faults, 0);
    std::error_code ec;
    fs::remove_all(work, ec);
#if !defined(__SANITIZE_ADDRESS__)
    struct rusage usage {
    };
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024 * 1024) << "KiB at the most of any run";
#endif
}
