// Fuzz target: file bytes to the glTF document in memory, read back by tinygltf's loader,
// which must accept it, with indices inside their vertices, finite numbers, unit rotations,
// weights that add up to one and animation times that rise (input layout: a 4-byte length n,
// n bytes of model file, then a file read both as the companion texture file and as an
// animation file, whose animations play on every model they apply to).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "ds/anim/readanim.h"
#include "ds/export/gltf.h"
#include "ds/scene/animate.h"
#include "ds/scene/loadscene.h"

using namespace tavrik::core;
using namespace tavrik::ds;

namespace
{

// Aborts, so that the fuzzer keeps the input as a crash. Declared noreturn, it lets callers go on
// as if their condition held.
[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "invalid export: %s\n", what.c_str());
    std::abort();
}

// Every element of a float or unsigned accessor, as doubles.
std::vector<double> values(const tinygltf::Model& g, int accessor)
{
    // A missing accessor is -1, which becomes a huge index when cast; at() then throws, nothing
    // here catches it, and the run ends as with fail.
    const tinygltf::Accessor& a = g.accessors.at(static_cast<std::size_t>(accessor));
    const tinygltf::BufferView& v = g.bufferViews.at(static_cast<std::size_t>(a.bufferView));
    const std::vector<unsigned char>& data = g.buffers.at(static_cast<std::size_t>(v.buffer)).data;
    // Counts numbers, not elements: 5 elements of a VEC3 give n = 15, and as floats take 60 bytes.
    const std::size_t n = a.count * static_cast<std::size_t>(tinygltf::GetNumComponentsInType(
                                        static_cast<std::uint32_t>(a.type)));
    const std::size_t size = static_cast<std::size_t>(
        tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType)));
    // Must come before the loop, which reads through a raw pointer. The numbers count as tightly
    // packed; the view's byteStride plays no part.
    if (v.byteOffset + a.byteOffset + n * size > data.size()) fail("accessor past its buffer");
    std::vector<double> out;
    const unsigned char* p = data.data() + v.byteOffset + a.byteOffset;
    for (std::size_t i = 0; i < n; ++i, p += size) {
        if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
            float f;
            // Copied, since a position in a byte vector need not be aligned for a float.
            std::memcpy(&f, p, 4);
            // Being here, this covers whatever float accessor is read through values, so callers
            // need no test of their own and can rely on comparisons without NaN.
            if (!std::isfinite(f)) fail("a number that is not finite");
            out.push_back(f);
        } else if (size == 2) {
            std::uint16_t u;
            std::memcpy(&u, p, 2);
            out.push_back(u);
        } else {
            std::uint32_t u;
            std::memcpy(&u, p, 4);
            out.push_back(u);
        }
    }
    return out;
}

// Euclidean length of the n numbers from v[at] on; the caller sees to it that at + n stays within
// v.
double length(const std::vector<double>& v, std::size_t at, std::size_t n)
{
    double sum = 0;
    for (std::size_t k = 0; k < n; ++k)
        sum += v[at + k] * v[at + k];
    return std::sqrt(sum);
}

// The channels through KHR_animation_pointer, which tinygltf drops (it wants a node), from the
// document's JSON: each on STEP keys that rise, with as many values as its target takes.
void checkpointers(const nlohmann::json& doc, const tinygltf::Model& g)
{
    if (!doc.contains("animations")) return;
    // k picks the same animation in the JSON and in g. Channels come from the JSON, because g
    // lacks these ones; samplers are looked up in g by the index the channel names, so values can
    // read them.
    for (std::size_t k = 0; k < doc["animations"].size(); ++k) {
        const nlohmann::json& a = doc["animations"][k];
        if (a["channels"].empty()) fail("an animation without channels");
        for (const nlohmann::json& c : a["channels"]) {
            if (c["target"]["path"] != "pointer") continue;
            const std::string p = c["target"]["extensions"]["KHR_animation_pointer"]["pointer"];
            const tinygltf::AnimationSampler& s =
                g.animations.at(k).samplers.at(c["sampler"].get<std::size_t>());
            if (s.interpolation != "STEP") fail("a material channel that is not STEP");
            const std::vector<double> times = values(g, s.input), out = values(g, s.output);
            if (times.empty()) fail("a sampler without times");
            // Written as a negated greater-than so that equal times fail too: 0, 0.5, 0.5 is
            // refused at i = 2.
            for (std::size_t i = 1; i < times.size(); ++i)
                if (!(times[i] > times[i - 1])) fail("times that do not rise");
            // Numbers per key, told from the end of the pointer: RGBA, RGB, one angle, and two for
            // whatever else is animated. Three keys on a baseColorFactor thus need 12 numbers.
            const std::size_t n = p.ends_with("/baseColorFactor")  ? 4
                                  : p.ends_with("/emissiveFactor") ? 3
                                  : p.ends_with("/rotation")       ? 1
                                                                   : 2;
            if (out.size() != n * times.size()) fail("a material sampler of the wrong count");
        }
    }
}

// Checks the channels tinygltf keeps, those that move a node; the ones through a pointer are left
// to checkpointers.
void checkanimations(const tinygltf::Model& g)
{
    for (const tinygltf::Animation& a : g.animations) {
        for (const tinygltf::AnimationChannel& c : a.channels) {
            const tinygltf::AnimationSampler& s =
                a.samplers.at(static_cast<std::size_t>(c.sampler));
            const std::vector<double> times = values(g, s.input), out = values(g, s.output);
            if (times.empty()) fail("a sampler without times");
            for (std::size_t i = 1; i < times.size(); ++i)
                if (!(times[i] > times[i - 1])) fail("times that do not rise");
            // Four numbers for a quaternion, three for other paths. The exact count also rules out
            // CUBICSPLINE, which stores three values per key.
            const std::size_t n = c.target_path == "rotation" ? 4 : 3;
            if (out.size() != n * times.size()) fail("a sampler with as many values as times");
            // STEP is kept for showing and hiding: a scale of 0 collapses the node, 1 shows it,
            // and a value between would be neither.
            if (s.interpolation == "STEP") {
                if (c.target_path != "scale") fail("STEP keys that are no visibility scale");
                for (double v : out)
                    if (v != 0 && v != 1) fail("a visibility scale that is neither 0 nor 1");
            }
            // The count test above makes out a multiple of 4, so length stays inside it. The
            // tolerance leaves room for rounding to float.
            if (n == 4)
                for (std::size_t i = 0; i < out.size(); i += 4)
                    if (std::abs(length(out, i, 4) - 1) > 1e-5) fail("a key of length not one");
        }
    }
}

void check(const tinygltf::Model& g)
{
    for (const tinygltf::Node& n : g.nodes) {
        // The vector is empty when the node states no rotation, which then needs no check.
        if (n.rotation.size() == 4) {
            const double len =
                std::sqrt(n.rotation[0] * n.rotation[0] + n.rotation[1] * n.rotation[1] +
                          n.rotation[2] * n.rotation[2] + n.rotation[3] * n.rotation[3]);
            if (std::abs(len - 1) > 1e-5) fail("a rotation of length " + std::to_string(len));
        }
        // Rotation is in the list as well: a NaN length compares false in the test above and would
        // slip through it.
        for (const std::vector<double>* v : {&n.translation, &n.scale, &n.rotation})
            for (double x : *v)
                if (!std::isfinite(x)) fail("a node transform that is not finite");
    }
    // Called for the checks inside values alone; the numbers are dropped. A skin without inverse
    // bind matrices ends the run here.
    for (const tinygltf::Skin& s : g.skins)
        values(g, s.inverseBindMatrices);
    for (const tinygltf::Mesh& m : g.meshes)
        for (const tinygltf::Primitive& p : m.primitives) {
            // The accessor's count is in vertices, while values would return three numbers for
            // each. A primitive without POSITION makes at() throw.
            const std::size_t count =
                g.accessors.at(static_cast<std::size_t>(p.attributes.at("POSITION"))).count;
            // Attributes are all read, even those without a rule of their own, for the bounds and
            // finiteness checks.
            for (const auto& [name, accessor] : p.attributes) {
                const std::vector<double> v = values(g, accessor);
                // Four weights per vertex, such as 0.5, 0.25, 0.25, 0. They are compared as
                // stored, so normalized integers would not pass.
                if (name == "WEIGHTS_0")
                    for (std::size_t i = 0; i + 4 <= v.size(); i += 4)
                        if (std::abs(v[i] + v[i + 1] + v[i + 2] + v[i + 3] - 1) > 1e-5)
                            fail("weights that do not add up to one");
            }
            // With 24 vertices the last good index is 23.
            for (double i : values(g, p.indices))
                if (i >= double(count)) fail("an index past the vertices");
        }
    checkanimations(g);
}

} // namespace

// Input that does not load is no finding and returns 0; once a scene is there, a failed export or
// a refused document is.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    // Little-endian: 16, 1, 0, 0 gives 272. The top byte is widened before its shift, which could
    // otherwise reach an int's sign bit.
    std::size_t n =
        data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::size_t>(data[3]) << 24;
    const bytespan rest{data + 4, size - 4};
    // Keeps first and subspan in range. A 20-byte input stating 1000 gets n = 16: all of it is
    // model file and the second file is empty.
    n = std::min(n, rest.size());
    std::string error;
    tavrik::core::result<scene> s = loadscenebytes(rest.first(n), rest.subspan(n));
    if (!s) return 0;
    std::vector<std::string> warnings;
    std::vector<animfile> files;
    // Bytes that are no animation file leave the list empty, and the model is still exported and
    // checked.
    if (tavrik::core::result<animfile> f = readanimfile(rest.subspan(n))) files.push_back(*f);
    // One entry per model, in the order of the scene's models.
    std::vector<modelanims> anims;
    for (const scenemodel& m : s->models)
        anims.push_back(bindanims(*s, m, files, true, warnings));
    const pngset pngs = encodetextures(*s, {}, warnings);
    tavrik::core::result<gltfdocument> d = makegltf(*s, pngs, {}, gltfform::binary, "fuzz", anims);
    if (!d) fail("no document: " + d.error().text);
    const std::vector<std::uint8_t> glb = glbbytes(*d);
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    std::string warning;
    if (!loader.LoadBinaryFromMemory(&g, &error, &warning, glb.data(),
                                     static_cast<unsigned>(glb.size())))
        fail("tinygltf refuses it: " + error);
    check(g);
    // A GLB has a 12-byte header, then the JSON chunk: its length at 12, its type at 16, its text
    // from 20. Read only after the loader has accepted the file, so these positions hold.
    std::uint32_t length = 0;
    std::memcpy(&length, glb.data() + 12, 4);
    checkpointers(nlohmann::json::parse(glb.begin() + 20, glb.begin() + 20 + length), g);
    return 0;
}
