// PATH lookup, the validator's runs and the exports they read, the animated samples.
#include "external.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "ds/anim/animfiles.h"
#include "ds/export/gltf.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/samples.h"

using namespace tavrik::ds;

namespace fs = std::filesystem;

std::string findprogram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path p = fs::path(dir.empty() ? "." : dir) / name;
        std::error_code ec;
        if (fs::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0) return p.string();
    }
    return "";
}

std::string novalidator()
{
    if (findprogram("node").empty()) return "node is not on PATH";
    if (!fs::exists(TAVRIK_VALIDATOR "/node_modules/gltf-validator/package.json") ||
        !fs::exists(TAVRIK_VALIDATOR "/validate.js"))
        return "the glTF validator is not installed in " TAVRIK_VALIDATOR
               " (tools/run-tests installs it)";
    return "";
}

std::map<std::string, std::string> validate(const std::vector<std::string>& files)
{
    std::vector<std::string> args{TAVRIK_VALIDATOR "/validate.js"};
    args.insert(args.end(), files.begin(), files.end());
    childrun r = runchild(findprogram("node"), args, ".", {}, childinput::devnull, 600);
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> out;
    std::string current;
    for (const std::string& line : splitlines(r.out)) {
        if (line.rfind("  ", 0) == 0 && !current.empty()) {
            out[current] += "\n" + line;
            continue;
        }
        const std::size_t colon = line.rfind(": ");
        if (colon == std::string::npos) continue;
        current = line.substr(0, colon);
        out[current] = line.substr(colon + 2);
    }
    return out;
}

std::vector<std::string> exportboth(const scene& s, const std::string& dir, const std::string& name,
                                    const std::vector<modelanims>& anims)
{
    std::vector<std::string> warnings;
    const pngset pngs = encodetextures(s, {}, warnings);
    std::vector<std::string> paths;
    for (gltfform form : {gltfform::binary, gltfform::separate}) {
        const std::string path = dir + "/" + name + (form == gltfform::binary ? ".glb" : ".gltf");
        std::string error;
        std::optional<gltfdocument> d = makegltf(s, pngs, {}, form, name, error, anims);
        if (!d || !writegltf(*d, path, form, error)) {
            ADD_FAILURE() << name << ": " << error;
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
        for (const char* ext : {".nsbca", ".nsbta", ".nsbma", ".nsbtp"})
            if (fs::exists(dir + "/" + name + ext)) a.anims.push_back(dir + "/" + name + ext);
        std::vector<tavrik::core::diagnostic> errors;
        for (const animfile& f : readanimfiles(a.anims, errors))
            for (const jointanim& j : f.joints)
                a.frames = j.framecount;
        if (a.frames > 0) out.push_back(std::move(a));
    }
    return out;
}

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
        EXPECT_EQ(r.status, 0) << r.err;
    }
    return paths;
}
