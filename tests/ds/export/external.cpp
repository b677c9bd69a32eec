// The exports the outside programs read, and the animated samples.
#include "external.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ds/anim/animfiles.h"
#include "ds/export/gltf.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/samples.h"

using namespace tavrik::ds;

namespace fs = std::filesystem;

// Returns the .glb path before the .gltf one, and callers may take the first as the binary form. A
// form that fails is reported as a test failure and left out, so the list can be shorter than two.
std::vector<std::string> exportboth(const scene& s, const std::string& dir, const std::string& name,
                                    const std::vector<modelanims>& anims, const gltfoptions& o)
{
    std::vector<std::string> warnings;
    const pngset pngs = encodetextures(s, o, warnings);
    std::vector<std::string> paths;
    for (gltfform form : {gltfform::binary, gltfform::separate}) {
        const std::string path = dir + "/" + name + (form == gltfform::binary ? ".glb" : ".gltf");
        tavrik::core::result<gltfdocument> d = makegltf(s, pngs, o, form, name, anims);
        // When no document was made, its error is passed on in place of a write result, so one
        // check below handles both failures.
        tavrik::core::result<void> w = d ? writegltf(*d, path, form) : d.error();
        if (!w) {
            ADD_FAILURE() << name << ": " << w.error().text;
            continue;
        }
        paths.push_back(path);
    }
    return paths;
}

std::vector<animatedsample> animatedsamples()
{
    const std::string dir = samplesdir();
    if (dir.empty()) return {};
    std::vector<animatedsample> out;
    for (const std::string& name : samplenames()) {
        animatedsample a{name, {}, 0};
        // A sample may have any subset of the four kinds; only files that exist are passed on.
        for (const char* ext : {".nsbca", ".nsbta", ".nsbma", ".nsbtp"})
            if (fs::exists(dir + "/" + name + ext)) a.anims.push_back(dir + "/" + name + ext);
        std::vector<tavrik::core::diagnostic> errors;
        for (const animfile& f : readanimfiles(a.anims, errors))
            for (const jointanim& j : f.joints)
                a.frames = j.framecount;
        // The count stays 0 for a sample without a joint animation, which drops it even if it has
        // other kinds.
        if (a.frames > 0) out.push_back(std::move(a));
    }
    return out;
}

// This goes through the command-line program instead of makegltf, with each animation as its own
// --anim pair and the output path last.
std::vector<std::string> exportanimated(const animatedsample& a, const std::string& dir)
{
    std::vector<std::string> paths;
    for (const char* ext : {".glb", ".gltf"}) {
        std::vector<std::string> args{samplesdir() + "/" + a.name + ".tavrik"};
        for (const std::string& f : a.anims) {
            args.push_back("--anim");
            args.push_back(f);
        }
        paths.push_back(dir + "/" + a.name + "-animated" + ext);
        args.push_back(paths.back());
        const childrun r = runchild(TAVRIK_GLTF, args, dir);
        // A failed run is recorded but does not stop the loop, so both paths are returned in any
        // case.
        EXPECT_EQ(r.status, 0) << r.err;
    }
    return paths;
}
