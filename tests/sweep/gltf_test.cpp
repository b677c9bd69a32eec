// Damaged files through the glTF export: cut and mutated copies of the example and the
// samples, exported in memory and by the built tavrik-gltf. Each either fails with one message
// or gives a document that tinygltf reads, with every triangle the scene drew, and at most
// one warning. Damaged copies of the samples' animation files through tavrik-gltf --anim:
// one message and no file, or a document whose animations are sound, with warnings only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <tiny_gltf.h>

#include "core/filebytes.h"
#include "ds/export/gltf.h"
#include "ds/scene/loadscene.h"
#include "support/readback.h"
#include "sweep/damage.h"
#include "sweep/runprogram.h"

using namespace tavrik::core;
using namespace tavrik::ds;

namespace
{

// A run still going after this long hangs. Exporting a sample's hundreds of animated frames takes
// seconds under the sanitizers, and several times that beside the other test programs' runs.
constexpr double hangseconds = 60;

namespace fs = std::filesystem;

// One model to damage. The copies are made from `model`; the companion goes with them as it is on
// disk, and the in-memory test also cuts it by itself beside the undamaged model.
struct gltfsource {
    std::string name;
    filebytes model;
    // The texture file with the model's name, ending in .nsbtx; nullopt when there is none, which
    // is not the same as an empty file.
    std::optional<filebytes> companion;
};

// The example, then the samples' models by path. Without the samples the list still holds the
// example, so the tests that use it have something to damage.
std::vector<gltfsource> sources()
{
    std::vector<std::string> paths{TAVRIK_SOURCE "/examples/example.tavrik"};
    // With an error code the check gives false instead of throwing when the samples cannot be
    // looked up.
    std::error_code ec;
    if (fs::is_directory(TAVRIK_SAMPLES, ec))
        for (const auto& e : fs::directory_iterator(TAVRIK_SAMPLES))
            if (e.path().extension() == ".tavrik") paths.push_back(e.path().string());
    // A directory is listed in no set order, so the samples are sorted to keep the order of runs
    // and reports the same. The example is the first entry and stays there, which also makes
    // begin() + 1 valid on a list of one.
    std::sort(paths.begin() + 1, paths.end());
    std::vector<gltfsource> out;
    for (const std::string& p : paths) {
        gltfsource s{fs::path(p).stem().string(), *readfile(p), std::nullopt};
        const fs::path companion = fs::path(p).replace_extension(".nsbtx");
        if (fs::exists(companion)) s.companion = readfile(companion.string()).value();
        out.push_back(std::move(s));
    }
    return out;
}

// The copies of a source: cuts at `cuts` lengths and `mutations` seeded mutations.
std::vector<filebytes> copiesof(const gltfsource& s, std::size_t cuts, std::size_t mutations)
{
    // The mutations come first and the cuts after them, which tells what a label's number means:
    // with 200 of both, copy 30 is a mutation and copy 250 is cut 50, a quarter of the file. The
    // fixed seed makes the same number give the same bytes on the next run.
    std::vector<filebytes> copies = mutatefile(s.model, mutations, 11);
    // The lengths start at 0, the empty file, and stop short of the whole one: 20 cuts of 1000
    // bytes give 0, 50, 100 and so on up to 950.
    for (std::size_t k = 0; k < cuts; ++k)
        copies.push_back(cutfile(s.model, s.model.size() * k / cuts));
    return copies;
}

// The triangles in the document, taken from the index counts: an index accessor of 36 gives 12. A
// primitive without indices has -1 there, which turns into a huge position, so at() throws and the
// test fails instead of counting wrongly.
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
    std::optional<bytespan> c;
    if (companion) c = bytespan(*companion);
    tavrik::core::result<scene> s = loadscenebytes(copy, c);
    // Refusing a damaged file is a sound outcome, as long as the error says something.
    if (!s) return s.error().text.empty() ? "no scene and no message" : "";
    std::vector<std::string> warnings;
    const pngset pngs = encodetextures(*s, {}, warnings);
    tavrik::core::result<gltfdocument> d = makegltf(*s, pngs, {}, gltfform::binary, "x");
    // From here on failure is a fault: a scene that the loader accepted has to be exportable,
    // whatever the damage did to its contents.
    if (!d) return "no document: " + d.error().text;
    const std::vector<std::uint8_t> glb = glbbytes(*d);
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    std::string error, warning;
    if (!loader.LoadBinaryFromMemory(&g, &error, &warning, glb.data(),
                                     static_cast<unsigned>(glb.size())))
        return "tinygltf refuses the export: " + error;
    // Hidden polygons count as 0, so the exporter has to leave them out and keep the rest. A
    // visible polygon of 36 indices beside a hidden one of 12 makes 12 triangles, not 16.
    int triangles = 0;
    for (const scenemodel& m : s->models)
        for (const scenepolygon& p : m.polygons)
            triangles += p.hidden ? 0 : static_cast<int>(p.indices.size() / 3);
    if (trianglesof(g) != triangles)
        return std::to_string(trianglesof(g)) + " triangles of the scene's " +
               std::to_string(triangles);
    return "";
}

// Counts line ends, not lines: text without a closing newline gives 0, so a check for exactly one
// line also refuses empty text and a lone message that is not ended.
std::size_t lines(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Empty when a run of the program is sound, else what is wrong with it.
std::string judgerun(const programrun& r)
{
    // The time bound and the sanitizers are judged before the status, so a run that printed a
    // report is named by it even when its status is one that the checks below accept.
    if (r.timedout) return "ran past its time bound";
    // The undefined behaviour sanitizer writes "runtime error" and by default lets the program go
    // on, so the exit status alone would not show it.
    if (r.errors.find("Sanitizer") != std::string::npos ||
        r.errors.find("runtime error") != std::string::npos)
        return "sanitizer report:\n" + r.errors;
    const fs::path glb = fs::path(r.dir) / "m.glb";
    // A refusal has to be complete: nothing on standard output, one line naming the model, and no
    // m.glb left behind that could pass for a result.
    if (r.status == 1) {
        if (!r.output.empty() || lines(r.errors) != 1 ||
            r.errors.rfind("tavrik-gltf: m.tavrik: ", 0) != 0)
            return "status 1 without its one message: " + r.errors;
        return fs::exists(glb) ? "status 1, and it wrote m.glb" : "";
    }
    if (r.status != 0) return "exit status " + std::to_string(r.status);
    if (r.output.rfind("m.glb: ", 0) != 0 || lines(r.output) != 1)
        return "standard output: " + r.output;
    // the one warning of a damaged file, beside the lines for textures found nowhere and for
    // models that draw nothing visible
    std::size_t warnings = 0;
    std::istringstream errors(r.errors);
    for (std::string line; std::getline(errors, line);) {
        if (line.rfind("tavrik-gltf: m.tavrik: warning: ", 0) != 0)
            return "a line that is no warning: " + line;
        // Adds 1 for a warning that is neither of the two exempt kinds. Three lines for textures
        // found nowhere and one about damage make a count of 1, which is still sound.
        warnings += line.find("': found nowhere: ") == std::string::npos &&
                    line.find("' draws nothing visible: ") == std::string::npos;
    }
    if (warnings > 1) return "more than one warning: " + r.errors;
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    std::string error, warning;
    if (!loader.LoadBinaryFromFile(&g, &error, &warning, glb.string()))
        return "tinygltf refuses m.glb: " + error;
    return "";
}

// Every element of a float accessor; none when it lies outside its buffer.
std::optional<std::vector<float>> floatsof(const tinygltf::Model& g, int accessor)
{
    // The sign is tested before the cast, since tinygltf marks a missing accessor with -1.
    if (accessor < 0 || static_cast<std::size_t>(accessor) >= g.accessors.size())
        return std::nullopt;
    const tinygltf::Accessor& a = g.accessors[static_cast<std::size_t>(accessor)];
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || a.bufferView < 0) return std::nullopt;
    const tinygltf::BufferView& v = g.bufferViews.at(static_cast<std::size_t>(a.bufferView));
    const std::vector<unsigned char>& data = g.buffers.at(static_cast<std::size_t>(v.buffer)).data;
    // Counts floats, not elements: 10 rotations of four components make 40.
    const std::size_t n = a.count * static_cast<std::size_t>(tinygltf::GetNumComponentsInType(
                                        static_cast<std::uint32_t>(a.type)));
    const std::size_t at = v.byteOffset + a.byteOffset;
    // Written with a subtraction and a division so that no damaged offset or count can wrap round:
    // `at` is checked first, which keeps data.size() - at from going below zero. With 100 bytes
    // and `at` 60, 10 floats fit and 11 do not.
    if (at > data.size() || n > (data.size() - at) / 4) return std::nullopt;
    std::vector<float> out(n);
    // The elements are taken as tightly packed. They are copied out because a place in a byte
    // buffer need not be aligned for a float.
    std::memcpy(out.data(), data.data() + at, 4 * n);
    return out;
}

// Empty when the sampler's times rise and its values, `n` per time, are finite.
std::string judgekeys(const tinygltf::Model& g, const tinygltf::AnimationSampler& s, std::size_t n)
{
    const std::optional<std::vector<float>> times = floatsof(g, s.input),
                                            values = floatsof(g, s.output);
    if (!times || !values || times->empty()) return "a sampler's accessors are wrong";
    // The finite test is needed beside the comparison, because comparing with a NaN is false and
    // would let it through. Equal times are a fault too, as glTF wants them strictly rising.
    for (std::size_t i = 0; i < times->size(); ++i)
        if (!std::isfinite((*times)[i]) || (i > 0 && (*times)[i] <= (*times)[i - 1]))
            return "times that do not rise";
    // LINEAR and STEP samplers hold one value per key, so 3 keys of a rotation need exactly 12
    // floats.
    if (values->size() != n * times->size()) return "values of the wrong count";
    for (float v : *values)
        if (!std::isfinite(v)) return "a value that is not finite";
    return "";
}

// Empty when every channel through KHR_animation_pointer of the document `doc` (which
// tinygltf, wanting a node, drops) has a STEP sampler with sound keys of its target's size.
std::string judgepointers(const nlohmann::json& doc, const tinygltf::Model& g)
{
    if (!doc.contains("animations")) return "";
    // Animation k of the JSON is paired with animation k of `g`: tinygltf drops the pointer
    // channels but the samplers are still looked up there, by the channel's own index.
    for (std::size_t k = 0; k < doc["animations"].size(); ++k) {
        const nlohmann::json& a = doc["animations"][k];
        if (a["channels"].empty()) return "an animation without channels";
        for (const nlohmann::json& c : a["channels"]) {
            if (c["target"]["path"] != "pointer") continue;
            const std::string p = c["target"]["extensions"]["KHR_animation_pointer"]["pointer"];
            const tinygltf::AnimationSampler& s =
                g.animations.at(k).samplers.at(c["sampler"].get<std::size_t>());
            if (s.interpolation != "STEP") return p + ": interpolation " + s.interpolation;
            // The size test comes first, so that the subtraction in the position cannot wrap on a
            // short pointer.
            const auto ends = [&](const std::string& tail) {
                return p.size() >= tail.size() &&
                       p.compare(p.size() - tail.size(), tail.size(), tail) == 0;
            };
            // How many floats a key holds, read from the pointer's ending. emissiveFactor also
            // ends in "Factor", so it has to be kept out of the first case: baseColorFactor gives
            // 4, emissiveFactor 3, a texture's rotation 1, and what is left, such as an offset or
            // a scale, 2.
            const std::size_t n = ends("Factor") && !ends("emissiveFactor") ? 4
                                  : ends("emissiveFactor")                  ? 3
                                  : ends("rotation")                        ? 1
                                                                            : 2;
            if (std::string fault = judgekeys(g, s, n); !fault.empty()) return p + ": " + fault;
        }
    }
    return "";
}

// Empty when every animation of `g` is sound: channels on LINEAR samplers (STEP ones for the
// scales of visibility, 0 or 1) whose times rise and whose values, as many as the times, are
// finite, rotations of unit length.
std::string judgeanimations(const tinygltf::Model& g)
{
    for (const tinygltf::Animation& a : g.animations) {
        for (const tinygltf::AnimationChannel& c : a.channels) {
            if (c.sampler < 0 || static_cast<std::size_t>(c.sampler) >= a.samplers.size())
                return "a channel without its sampler";
            const tinygltf::AnimationSampler& s = a.samplers[static_cast<std::size_t>(c.sampler)];
            // STEP passes on a scale channel alone; a translation or rotation with it falls to the
            // fault below.
            const bool step = s.interpolation == "STEP" && c.target_path == "scale";
            if (s.interpolation != "LINEAR" && !step) return "interpolation " + s.interpolation;
            const std::size_t n = c.target_path == "rotation" ? 4 : 3;
            if (std::string fault = judgekeys(g, s, n); !fault.empty()) return fault;
            // Dereferenced without a test because judgekeys has just read the same accessor and
            // would have returned a fault had it been unreadable.
            const std::vector<float> values = *floatsof(g, s.output);
            if (step &&
                std::any_of(values.begin(), values.end(), [](float v) { return v != 0 && v != 1; }))
                return "a visibility scale that is neither 0 nor 1";
            // The n == 4 in the condition limits the loop to rotations. Reaching i + 3 stays in
            // range because judgekeys has shown the size to be a multiple of 4.
            for (std::size_t i = 0; n == 4 && i < values.size(); i += n) {
                // Summed in double, so that rounding in the check does not use up the tolerance:
                // (0, 0, 0.6, 0.8) comes out as 1 to within float precision.
                const double length = std::sqrt(
                    double(values[i]) * values[i] + double(values[i + 1]) * values[i + 1] +
                    double(values[i + 2]) * values[i + 2] + double(values[i + 3]) * values[i + 3]);
                if (std::abs(length - 1) > 1e-5)
                    return "a rotation of length " + std::to_string(length);
            }
        }
    }
    return "";
}

// Empty when a run with a damaged animation file `anim` is sound, else what is wrong with it.
std::string judgeanimrun(const programrun& r, const std::string& anim)
{
    if (r.timedout) return "ran past its time bound";
    if (r.errors.find("Sanitizer") != std::string::npos ||
        r.errors.find("runtime error") != std::string::npos)
        return "sanitizer report:\n" + r.errors;
    const fs::path glb = fs::path(r.dir) / "m.glb";
    if (r.status == 1) {
        // The message has to name the animation file, not the model, since the model given to
        // these runs is undamaged.
        if (!r.output.empty() || lines(r.errors) != 1 ||
            r.errors.rfind("tavrik-gltf: " + anim + ": ", 0) != 0)
            return "status 1 without its one message: " + r.errors;
        return fs::exists(glb) ? "status 1, and it wrote m.glb" : "";
    }
    if (r.status != 0) return "exit status " + std::to_string(r.status);
    // A document alone is not enough here: the one line of output also has to end by speaking of
    // its animations.
    if (r.output.rfind("m.glb: ", 0) != 0 || lines(r.output) != 1 ||
        (r.output.find(" animation\n") == std::string::npos &&
         r.output.find(" animations\n") == std::string::npos))
        return "standard output: " + r.output;
    std::size_t start = 0;
    // Takes the errors line by line, as many as there are: unlike judgerun it sets no limit on
    // warnings. A last line without a newline is still judged, since `end` is then npos and the
    // next start is the end of the text.
    while (start < r.errors.size()) {
        const std::size_t end = r.errors.find('\n', start);
        const std::string line = r.errors.substr(start, end - start);
        if (line.rfind("tavrik-gltf: ", 0) != 0 || line.find(": warning: ") == std::string::npos)
            return "a line that is no warning: " + line;
        start = end == std::string::npos ? r.errors.size() : end + 1;
    }
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    std::string error, warning;
    if (!loader.LoadBinaryFromFile(&g, &error, &warning, glb.string()))
        return "tinygltf refuses m.glb: " + error;
    if (std::string fault = judgeanimations(g); !fault.empty()) return fault;
    const tavrik::core::result<filebytes> file = readfile(glb.string());
    // tinygltf has dropped the pointer channels from `g`, so the file is read again for its JSON,
    // while `g` still supplies the samplers and buffers.
    return judgepointers(nlohmann::json::parse(glbjson(*file)), g);
}

// Counts the faults of a whole sweep but prints the first ten, so that one broken rule does not
// flood the log. The && makes the count grow on real faults alone: 25 of them give ten messages
// and a final count of 25.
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
        // Now the other way round: the model is whole and its texture file is cut at 0, 7, 14
        // bytes and so on. The same judge applies, so a scene that loads must still give its full
        // number of triangles.
        if (s.companion)
            for (std::size_t len = 0; len < s.companion->size(); len += 7)
                count.add(s.name + ".nsbtx cut to " + std::to_string(len),
                          judgeexport(s.model, cutfile(*s.companion, len)));
    }
    EXPECT_EQ(count.faults, 0);
}

TEST(sweepgltf, program)
{
    // The process id keeps two test programs running at once out of each other's files.
    const fs::path work =
        fs::temp_directory_path() / ("tavrik-sweepgltf-" + std::to_string(getpid()));
    std::vector<programrun> runs;
    std::vector<std::string> labels;
    for (const gltfsource& s : sources()) {
        const std::vector<filebytes> copies = copiesof(s, 20, 20);
        for (std::size_t k = 0; k < copies.size(); ++k) {
            const fs::path dir = work / (s.name + "-" + std::to_string(k));
            fs::create_directories(dir);
            // The unnamed stream closes at the end of the statement, so the file is complete on
            // disk before any program is started.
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
            // A bare name, resolved in the run's own directory; judgerun expects the messages to
            // begin with exactly this name.
            r.args = {"m.tavrik"};
            runs.push_back(r);
            labels.push_back(s.name + " copy " + std::to_string(k));
        }
    }
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of 2.
    runprograms(runs, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())),
                hangseconds);
    faultcount count;
    // labels[i] belongs to runs[i]: the two lists are filled in pairs above and must stay in step.
    for (std::size_t i = 0; i < runs.size(); ++i)
        count.add(labels[i], judgerun(runs[i]));
    // EXPECT rather than ASSERT lets the test go on to remove its directory after a fault.
    EXPECT_EQ(count.faults, 0);
    fs::remove_all(work);
}

TEST(sweepgltf, animations)
{
    // Has to come before the runs are counted: without samples there are no animation files, and
    // the minimum asked for below would fail instead of being skipped.
    if (!fs::is_directory(TAVRIK_SAMPLES)) GTEST_SKIP() << "no samples at " << TAVRIK_SAMPLES;
    const fs::path work =
        fs::temp_directory_path() / ("tavrik-sweepgltfanim-" + std::to_string(getpid()));
    std::vector<programrun> runs;
    std::vector<std::string> labels, anims;
    for (const animsample& a : animsamples()) {
        const std::string& ext = a.extension;
        const filebytes& model = a.model;
        const filebytes& bytes = a.anim;
        // each file gets copies with single bytes changed past the header too (most keep the
        // animation, with odd values); the joint and visibility files, slower to play, more
        const std::size_t count = ext == ".nsbca" || ext == ".nsbva" ? 16 : 8;
        std::vector<filebytes> copies = mutatefile(bytes, count, 13);
        // Adds a cut and a one-bit change per step, so a file ends up with three times `count`
        // copies: 48 for a joint or visibility file, 24 for the others.
        for (std::size_t k = 0; k < count; ++k) {
            copies.push_back(cutfile(bytes, bytes.size() * k / count));
            copies.push_back(bytes);
            // The large stride scatters the changes over the file, and the remainder keeps them
            // inside it; the file must be longer than 0x40 bytes. With 1064 bytes and k = 3, 23757
            // % 1000 is 757, so byte 821 is changed.
            const std::size_t at = 0x40 + (k * 7919) % (bytes.size() - 0x40);
            // Flipping a bit, unlike writing a value, is sure to change the byte. The bit moves on
            // with k, so 8 copies touch each bit position once.
            copies.back()[at] = static_cast<std::uint8_t>(copies.back()[at] ^ (1u << (k % 8)));
        }
        for (std::size_t k = 0; k < copies.size(); ++k) {
            // The label is also the directory's name, so a member path is reduced to its last
            // part: a slash in it would make nested directories.
            const std::string label =
                fs::path(a.name).filename().string() + ext + " copy " + std::to_string(k);
            const fs::path dir = work / label;
            fs::create_directories(dir);
            const std::string anim = "a" + ext;
            // Pairs of a name and a pointer, which avoids copying the file contents; the pointers
            // hold because `copies` no longer grows at this point.
            for (const auto& [name, data] :
                 {std::pair<std::string, const filebytes*>{"m.tavrik", &model}, {anim, &copies[k]}})
                std::ofstream(dir / name, std::ios::binary)
                    .write(reinterpret_cast<const char*>(data->data()),
                           static_cast<std::streamsize>(data->size()));
            programrun r;
            r.program = TAVRIK_GLTF;
            r.dir = dir.string();
            r.args = {"m.tavrik", "--anim", anim};
            runs.push_back(r);
            labels.push_back(label);
            anims.push_back(anim);
        }
    }
    // Guards against passing with next to nothing run: one joint or visibility file reaches 48 by
    // itself, as do two files of the other kinds.
    EXPECT_GE(runs.size(), 48u);
    runprograms(runs, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())),
                hangseconds);
    faultcount count;
    for (std::size_t i = 0; i < runs.size(); ++i)
        count.add(labels[i], judgeanimrun(runs[i], anims[i]));
    EXPECT_EQ(count.faults, 0);
    fs::remove_all(work);
}
