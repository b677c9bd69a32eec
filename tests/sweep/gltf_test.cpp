// Damaged files through the glTF export: cut and mutated copies of the example and the
// samples, exported in memory and by the built tavrik-gltf. Each either fails with one message
// or gives a document that tinygltf reads, with every triangle the scene drew, and at most
// one warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include <tiny_gltf.h>

#include "export/gltf.h"
#include "load/filebytes.h"
#include "scene/loadscene.h"
#include "sweep/damage.h"
#include "sweep/runprogram.h"

namespace
{

namespace fs = std::filesystem;

struct gltfsource {
    std::string name;
    filebytes model;
    std::optional<filebytes> companion;
};

std::vector<gltfsource> sources()
{
    std::vector<std::string> paths{TAVRIK_SOURCE "/examples/example.tavrik"};
    std::error_code ec;
    if (fs::is_directory(TAVRIK_SAMPLES, ec))
        for (const auto& e : fs::directory_iterator(TAVRIK_SAMPLES))
            if (e.path().extension() == ".tavrik") paths.push_back(e.path().string());
    std::sort(paths.begin() + 1, paths.end());
    std::vector<gltfsource> out;
    for (const std::string& p : paths) {
        gltfsource s{fs::path(p).stem().string(), *readfile(p), std::nullopt};
        const fs::path companion = fs::path(p).replace_extension(".nsbtx");
        if (fs::exists(companion)) s.companion = readfile(companion.string());
        out.push_back(std::move(s));
    }
    return out;
}

// The copies of a source: cuts at `cuts` lengths and `mutations` seeded mutations.
std::vector<filebytes> copiesof(const gltfsource& s, std::size_t cuts, std::size_t mutations)
{
    std::vector<filebytes> copies = mutatefile(s.model, mutations, 11);
    for (std::size_t k = 0; k < cuts; ++k)
        copies.push_back(cutfile(s.model, s.model.size() * k / cuts));
    return copies;
}

int trianglesof(const tinygltf::Model& g)
{
    int n = 0;
    for (const tinygltf::Mesh& m : g.meshes)
        for (const tinygltf::Primitive& p : m.primitives)
            n += static_cast<int>(g.accessors.at(static_cast<std::size_t>(p.indices)).count / 3);
    return n;
}

// Empty when the export of one copy is sound, else what is wrong with it.
std::string judgeexport(const filebytes& copy, const std::optional<filebytes>& companion)
{
    std::string error;
    std::optional<bytespan> c;
    if (companion) c = bytespan(*companion);
    std::optional<scene> s = loadscenebytes(copy, c, error);
    if (!s) return error.empty() ? "no scene and no message" : "";
    std::vector<std::string> warnings;
    const pngset pngs = encodetextures(*s, {}, warnings);
    std::optional<gltfdocument> d = makegltf(*s, pngs, {}, gltfform::binary, "x", error);
    if (!d) return "no document: " + error;
    const std::vector<std::uint8_t> glb = glbbytes(*d);
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    std::string warning;
    if (!loader.LoadBinaryFromMemory(&g, &error, &warning, glb.data(),
                                     static_cast<unsigned>(glb.size())))
        return "tinygltf refuses the export: " + error;
    int triangles = 0;
    for (const scenemodel& m : s->models)
        for (const scenepolygon& p : m.polygons)
            triangles += static_cast<int>(p.indices.size() / 3);
    if (trianglesof(g) != triangles)
        return std::to_string(trianglesof(g)) + " triangles of the scene's " +
               std::to_string(triangles);
    return "";
}

std::size_t lines(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Empty when a run of the program is sound, else what is wrong with it.
std::string judgerun(const programrun& r)
{
    if (r.timedout) return "ran past its time bound";
    if (r.errors.find("Sanitizer") != std::string::npos ||
        r.errors.find("runtime error") != std::string::npos)
        return "sanitizer report:\n" + r.errors;
    const fs::path glb = fs::path(r.dir) / "m.glb";
    if (r.status == 1) {
        if (!r.output.empty() || lines(r.errors) != 1 ||
            r.errors.rfind("tavrik-gltf: m.tavrik: ", 0) != 0)
            return "status 1 without its one message: " + r.errors;
        return fs::exists(glb) ? "status 1, and it wrote m.glb" : "";
    }
    if (r.status != 0) return "exit status " + std::to_string(r.status);
    if (r.output.rfind("m.glb: ", 0) != 0 || lines(r.output) != 1)
        return "standard output: " + r.output;
    if (!r.errors.empty() &&
        (lines(r.errors) != 1 || r.errors.rfind("tavrik-gltf: m.tavrik: warning: ", 0) != 0))
        return "more than one warning: " + r.errors;
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    std::string error, warning;
    if (!loader.LoadBinaryFromFile(&g, &error, &warning, glb.string()))
        return "tinygltf refuses m.glb: " + error;
    return "";
}

struct faultcount {
    int faults = 0;
    void add(const std::string& label, const std::string& fault)
    {
        if (!fault.empty() && ++faults <= 10) ADD_FAILURE() << label << ": " << fault;
    }
};

} // namespace

TEST(sweepgltf, inmemory)
{
    faultcount count;
    for (const gltfsource& s : sources()) {
        const std::vector<filebytes> copies = copiesof(s, 200, 200);
        for (std::size_t k = 0; k < copies.size(); ++k)
            count.add(s.name + " copy " + std::to_string(k), judgeexport(copies[k], s.companion));
        if (s.companion)
            for (std::size_t len = 0; len < s.companion->size(); len += 7)
                count.add(s.name + ".nsbtx cut to " + std::to_string(len),
                          judgeexport(s.model, cutfile(*s.companion, len)));
    }
    EXPECT_EQ(count.faults, 0);
}

TEST(sweepgltf, program)
{
    const fs::path work =
        fs::temp_directory_path() / ("tavrik-sweepgltf-" + std::to_string(getpid()));
    std::vector<programrun> runs;
    std::vector<std::string> labels;
    for (const gltfsource& s : sources()) {
        const std::vector<filebytes> copies = copiesof(s, 20, 20);
        for (std::size_t k = 0; k < copies.size(); ++k) {
            const fs::path dir = work / (s.name + "-" + std::to_string(k));
            fs::create_directories(dir);
            std::ofstream(dir / "m.tavrik", std::ios::binary)
                .write(reinterpret_cast<const char*>(copies[k].data()),
                       static_cast<std::streamsize>(copies[k].size()));
            if (s.companion)
                std::ofstream(dir / "m.nsbtx", std::ios::binary)
                    .write(reinterpret_cast<const char*>(s.companion->data()),
                           static_cast<std::streamsize>(s.companion->size()));
            programrun r;
            r.program = TAVRIK_GLTF;
            r.dir = dir.string();
            r.args = {"m.tavrik"};
            runs.push_back(r);
            labels.push_back(s.name + " copy " + std::to_string(k));
        }
    }
    runprograms(runs, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())), 10);
    faultcount count;
    for (std::size_t i = 0; i < runs.size(); ++i)
        count.add(labels[i], judgerun(runs[i]));
    EXPECT_EQ(count.faults, 0);
    fs::remove_all(work);
}
