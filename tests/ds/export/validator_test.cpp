// The Khronos glTF validator on the exports of every sample, the example, the fixtures and
// damaged copies, with and without animations: no error and no warning in any of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "cases.h"
#include "core/filebytes.h"
#include "ds/anim/readanim.h"
#include "ds/export/gltf.h"
#include "ds/scene/loadscene.h"
#include "external.h"
#include "support/capture.h"
#include "support/samples.h"

using namespace tavrik::core;
using namespace tavrik::ds;

namespace
{

namespace fs = std::filesystem;

struct modelfile {
    std::string name;
    std::vector<std::uint8_t> model;
    // Empty when no .nsbtx file lies beside the model, which is different from a companion file of
    // no bytes.
    std::optional<std::vector<std::uint8_t>> companion;
};

std::vector<modelfile> modelfiles()
{
    // The example goes in first, so the list holds at least one model even when samplenames()
    // gives none.
    std::vector<std::string> paths{TAVRIK_SOURCE "/examples/example.tavrik"};
    for (const std::string& name : samplenames())
        paths.push_back(samplesdir() + "/" + name + ".tavrik");
    std::vector<modelfile> out;
    for (const std::string& p : paths) {
        modelfile f{fs::path(p).stem().string(), *readfile(p), std::nullopt};
        // The companion has the model's path with only the extension changed, so the pair must lie
        // in one directory.
        const fs::path companion = fs::path(p).replace_extension(".nsbtx");
        if (fs::exists(companion)) f.companion = readfile(companion.string()).value();
        out.push_back(std::move(f));
    }
    return out;
}

// The scene exported as .glb and .gltf into `dir`, with the animations bound to each of its
// models; the files are added to `files`.
void exportbound(scene& s, const std::vector<animfile>& anims, const std::string& dir,
                 const std::string& name, std::vector<std::string>& files)
{
    std::vector<std::string> warnings;
    std::vector<modelanims> bound;
    // One entry for each model, in the order of s.models, also when no animation binds to it, so
    // that bound[i] belongs to model i.
    for (const scenemodel& m : s.models)
        bound.push_back(bindanims(s, m, anims, true, warnings));
    for (const std::string& f : exportboth(s, dir, name, bound))
        files.push_back(f);
}

// Validates all the files in one call and then looks up each by its path. A file that the
// validator gave no report for counts as a fault, so a run that stops early can't pass. Only the
// first ten faults are printed: with 25 bad files the test fails with 10 messages.
void expectclean(const std::vector<std::string>& files)
{
    const std::map<std::string, std::string> reports = validate(files);
    int faults = 0;
    for (const std::string& f : files) {
        auto at = reports.find(f);
        const std::string report = at == reports.end() ? "no report" : at->second;
        if (report != "0 errors, 0 warnings" && ++faults <= 10)
            ADD_FAILURE() << f << ": " << report;
    }
}

} // namespace

TEST(validator, examplesamplesandfixtures)
{
    // novalidator() gives the reason why the validator can't run, or an empty string when it can.
    if (std::string why = novalidator(); !why.empty()) GTEST_SKIP() << why;
    scratchdir dir;
    std::vector<std::string> files;
    // Only gathers the paths; the validation waits for expectclean at the end, so `dir` must live
    // until then.
    auto add = [&](const scene& s, const std::string& name) {
        for (const std::string& f : exportboth(s, dir.path(""), name))
            files.push_back(f);
    };
    for (const modelfile& f : modelfiles()) {
        std::optional<std::span<const std::uint8_t>> companion;
        // The span only views the bytes held by f.companion, so f has to outlive the load. Left
        // empty, it tells the loader that there is no companion.
        if (f.companion) companion = *f.companion;
        tavrik::core::result<scene> s = loadscenebytes(f.model, companion);
        ASSERT_TRUE(s) << f.name << ": " << s.error().text;
        add(*s, f.name);
        // materials at alpha 0 as lines too
        bool clear = false;
        // One material at alpha 0 in any model is enough for a second export of the whole scene,
        // under a name of its own so that it doesn't overwrite the first.
        for (const scenemodel& m : s->models)
            for (const scenematerial& mat : m.materials)
                clear = clear || mat.alpha == 0;
        if (clear)
            for (const std::string& w :
                 exportboth(*s, dir.path(""), f.name + "-wire", {}, {.alpha0 = alphazero::wire}))
                files.push_back(w);
    }
    for (const auto& cases : {nodecases(), skincases()})
        for (const namedscene& c : cases)
            add(c.s, c.name);
    add(materialscene(materialcases()), "materials");
    expectclean(files);
}

// Cut and mutated copies: what loads is exported, and every export is valid.
TEST(validator, damagedcopies)
{
    if (std::string why = novalidator(); !why.empty()) GTEST_SKIP() << why;
    scratchdir dir;
    std::vector<std::string> files;
    // The fixed seed makes the same damage in every run, so a failing copy can be found again by
    // its name.
    std::mt19937 random(7);
    for (const modelfile& f : modelfiles()) {
        // Copies 0 to 15 are cut short and copies 16 to 31 keep their length but have bytes
        // overwritten.
        for (int k = 0; k < 32; ++k) {
            std::vector<std::uint8_t> copy = f.model;
            if (k < 16) {
                // The cuts run from 1/17 to 16/17 of the file, so none is whole: 1700 bytes become
                // 100 at k = 0 and 1600 at k = 15.
                copy.resize(copy.size() * static_cast<std::size_t>(k + 1) / 17);
                // The size word is bytes 8 to 11, lowest byte first, so a copy shorter than 12
                // bytes has no room for it. A length of 0x1234 is stored as 34 12 00 00.
                if (copy.size() >= 12)
                    for (int i = 0; i < 4; ++i) // the size word agrees with the cut
                        copy[8 + static_cast<std::size_t>(i)] =
                            static_cast<std::uint8_t>(copy.size() >> (8 * i));
            } else {
                // Up to four bytes change, since two draws may hit the same place or write the
                // value already there. The first 16 bytes stay as they were.
                for (int n = 0; n < 4; ++n)
                    copy[16 + random() % (copy.size() - 16)] = static_cast<std::uint8_t>(random());
            }
            std::optional<std::span<const std::uint8_t>> companion;
            if (f.companion) companion = *f.companion;
            tavrik::core::result<scene> s = loadscenebytes(copy, companion);
            // Refusing a damaged file is a fair outcome, but once a scene is loaded its export
            // must succeed, hence the ASSERTs below. The count after the loops keeps the test from
            // passing with nearly everything refused.
            if (!s) continue;
            const std::string name = f.name + "-" + std::to_string(k);
            std::vector<std::string> warnings;
            const pngset pngs = encodetextures(*s, {}, warnings);
            tavrik::core::result<gltfdocument> d = makegltf(*s, pngs, {}, gltfform::binary, name);
            ASSERT_TRUE(d) << d.error().text;
            ASSERT_TRUE(writegltf(*d, dir.path(name + ".glb"), gltfform::binary));
            files.push_back(dir.path(name + ".glb"));
        }
    }
    // most damaged copies still build a scene to export, without the samples too
    EXPECT_GT(files.size(), 10 * modelfiles().size());
    expectclean(files);
}

// The samples exported by tavrik-gltf with their animation files, the animated fixtures, and
// the samples with cut and mutated copies of their joint animation files.
TEST(validator, animatedexports)
{
    if (std::string why = novalidator(); !why.empty()) GTEST_SKIP() << why;
    scratchdir dir;
    std::vector<std::string> files;
    // Without samples this loop adds nothing, and the fixtures below are still validated.
    for (const animatedsample& a : animatedsamples())
        for (const std::string& f : exportanimated(a, dir.path("")))
            files.push_back(f);
    auto add = [&](scene& s, const std::vector<animfile>& anims, const std::string& name) {
        exportbound(s, anims, dir.path(""), name, files);
    };
    for (animcase& c : animcases()) {
        animfile f;
        f.joints = {c.anim};
        add(c.s, {f}, c.name);
    }
    std::mt19937 random(5);
    int animated = 0;
    for (const animatedsample& a : animatedsamples()) {
        tavrik::core::result<scene> s = loadscenefile(samplesdir() + "/" + a.name + ".tavrik");
        ASSERT_TRUE(s) << s.error().text;
        const std::vector<std::uint8_t> anim = *readfile(samplesdir() + "/" + a.name + ".nsbca");
        // Copies 0 to 7 are cut and the other 24 are mutated.
        for (int k = 0; k < 32; ++k) {
            std::vector<std::uint8_t> copy = anim;
            if (k < 8) {
                // The cuts keep between 8/16 and 15/16 of the file: 1600 bytes become 800 at k = 0
                // and 1500 at k = 7.
                copy.resize(copy.size() * static_cast<std::size_t>(k + 8) / 16);
                for (int i = 0; i < 4; ++i) // the size word agrees with the cut
                    copy[8 + static_cast<std::size_t>(i)] =
                        static_cast<std::uint8_t>(copy.size() >> (8 * i));
            } else {
                for (int n = 0; n < 2; ++n)
                    copy[16 + random() % (copy.size() - 16)] = static_cast<std::uint8_t>(random());
            }
            tavrik::core::result<animfile> f = readanimfile(copy);
            if (!f) continue;
            // Counts over all samples the damaged copies that still hold a joint animation; a file
            // can be read and yet give none.
            animated += f->joints.empty() ? 0 : 1;
            // exportbound takes the scene by non-const reference, so each export gets its own copy
            // of the loaded scene.
            scene copied = *s;
            add(copied, {*f}, a.name + "-anim" + std::to_string(k));
        }
    }
    // At least 16 of the copies must still carry an animation, or the validator would mostly be
    // given models at rest. With no samples there is nothing to count.
    if (!animatedsamples().empty()) {
        EXPECT_GE(animated, 16);
    }
    expectclean(files);
}

// Visibility animations: the fixture alone and with a joint animation of its name, and the
// archive's two models with their joint and visibility animations, whole, cut and mutated.
TEST(validator, visibilityexports)
{
    if (std::string why = novalidator(); !why.empty()) GTEST_SKIP() << why;
    scratchdir dir;
    std::vector<std::string> files;
    // Takes the scene by value, so it accepts the temporaries below and leaves *s as loaded for
    // the next copy.
    auto add = [&](scene s, const std::vector<animfile>& anims, const std::string& name) {
        exportbound(s, anims, dir.path(""), name, files);
    };
    animfile vis, joint;
    vis.visibilities = {blinking("model")};
    // Bears the same name as the visibility animation above, so the second export below covers the
    // two together.
    joint.joints = {{"model", 0, 4, {still(), turning(4, 20, {0, 0, 1}), still()}}};
    add(visibilityscene(), {vis}, "visibility");
    add(visibilityscene(), {joint, vis}, "visibility-joint");
    // Only this part needs the samples; the two fixture exports are validated without them.
    if (!samplesdir().empty()) {
        std::mt19937 random(9);
        for (const auto& [model, jointpath, vispath] : visibilitysamples) {
            tavrik::core::result<scene> s = loadscenebytes(samplebytes(model), std::nullopt);
            ASSERT_TRUE(s) << s.error().text;
            tavrik::core::result<animfile> j = readanimfile(samplebytes(jointpath));
            ASSERT_TRUE(j) << j.error().text;
            const std::vector<std::uint8_t> bits = samplebytes(vispath);
            const std::string name = std::filesystem::path(model).filename().string();
            for (int k = 0; k < 6; ++k) {
                std::vector<std::uint8_t> copy = bits;
                // Copy 0 stays whole because the loop runs only for k > 0. The others get two
                // single-bit flips, which cancel out if both hit the same bit.
                for (int n = 0; k > 0 && n < 2; ++n) // the bits only, past the header
                    copy[0x60 + random() % (copy.size() - 0x60)] ^= 1u << (random() % 8);
                tavrik::core::result<animfile> v = readanimfile(copy);
                // Unlike the damaged joint files above, these must all be read: the flips change
                // which bits are set, not the layout, so a refusal is a failure.
                ASSERT_TRUE(v) << v.error().text;
                add(*s, {*j, *v}, "show" + name + "-" + std::to_string(k));
            }
        }
    }
    expectclean(files);
}
