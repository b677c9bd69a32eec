// tavrik-gltf's outputs: their names and forms, the animation files, the load, export and write
// of each model file, and the lines it prints: one per file written, one warning per damaged
// file and per animation left out, one per failure.
#include "programs/gltf/gltfrun.h"

#include "core/printable.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

#include "ds/anim/animfiles.h"
#include "ds/anim/readanim.h"
#include "ds/scene/loadscene.h"

namespace tavrik::programs
{

using core::printable;
using ds::animfile;
using ds::animkind;
using ds::animwarning;
using ds::gltfdocument;
using ds::gltffile;
using ds::gltfform;
using ds::gltfoptions;
using ds::jointanim;
using ds::loadscenefile;
using ds::makegltf;
using ds::modelanims;
using ds::pngset;
using ds::readanimfiles;
using ds::scene;
using ds::scenemodel;
using ds::writegltf;

namespace
{

namespace fs = std::filesystem;

std::string lowerextension(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The joint animations of the run's animation files, and the ones that played on some model.
struct runanims {
    bool given = false; // --anim was given: the lines written count the animations
    std::vector<animfile> files;
    std::set<const jointanim*> played;
};

void warn(const std::string& where, const std::string& text)
{
    std::fprintf(stderr, "tavrik-gltf: %s: warning: %s\n", printable(where).c_str(),
                 printable(text).c_str());
}

// Reads the animation files, with a warning for each animation skipped and for each file whose
// kind glTF cannot animate; false, with a line per file on standard error, when one is no
// animation file or cannot be read.
bool readanims(const gltfrun& run, runanims& a)
{
    std::vector<std::string> errors, warnings;
    a.given = !run.anims.empty();
    a.files = readanimfiles(run.anims, errors, warnings);
    for (const std::string& e : errors)
        std::fprintf(stderr, "tavrik-gltf: %s\n", printable(e).c_str());
    if (!errors.empty()) return false;
    for (animfile& f : a.files) {
        for (const animwarning& w : f.skipped)
            warn(f.path, warningline(w));
        if (f.kind != animkind::joint)
            warn(f.path, std::string(kindwords(f.kind)) +
                             " animations are not exported: glTF 2.0 has no core form for them");
        f.patterns.clear();
        f.srts.clear();
        f.materials.clear();
    }
    return true;
}

// A warning for each joint animation that played on no model exported.
void warnunplayed(const runanims& a)
{
    for (const animfile& f : a.files)
        for (const jointanim& j : f.joints)
            if (!a.played.count(&j))
                warn(f.path,
                     "joint animation '" + j.name + "' plays on no model exported: skipped");
}

bool samefile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    const fs::path ca = fs::weakly_canonical(a, ec), cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

// The first of the problems met while building what was exported, and how many more.
std::string warningof(const scene& s, const gltfoptions& o, std::vector<std::string> problems)
{
    problems.insert(problems.begin(), s.warnings.begin(), s.warnings.end());
    if (o.model < 0) problems.insert(problems.end(), s.failures.begin(), s.failures.end());
    for (const scenemodel& m : s.models)
        if (m.damaged && (o.model < 0 || m.index == o.model)) {
            char at[24];
            std::snprintf(at, sizeof at, "0x%zx", m.damaged->offset);
            problems.push_back("model " + std::to_string(m.index) + " '" + m.name +
                               "': damaged at byte " + at + ": " + m.damaged->what +
                               "; exported as far as it could be built");
        }
    if (problems.empty()) return "";
    std::string text = problems[0];
    if (problems.size() > 1) text += " (and " + std::to_string(problems.size() - 1) + " more)";
    return text;
}

// One model file to one output; false with `error` set. `warnings` gets the line for a file
// exported from damaged data, then one for each node or material that an animation names and
// a model lacks.
bool exportfile(const std::string& model, const std::string& out, const gltfoptions& o, runanims& a,
                std::string& error, std::vector<std::string>& warnings)
{
    const gltfform form = lowerextension(out) == ".gltf" ? gltfform::separate : gltfform::binary;
    if (samefile(out, model)) {
        error = "the output " + out + " is the model file itself";
        return false;
    }
    std::optional<scene> s = loadscenefile(model, error);
    if (!s) return false;
    std::vector<modelanims> anims;
    std::vector<std::string> animwarnings;
    if (!a.files.empty())
        for (const scenemodel& m : s->models) {
            anims.emplace_back();
            if (o.model >= 0 && m.index != o.model) continue;
            anims.back() = bindanims(*s, m, a.files, animwarnings);
        }
    std::vector<std::string> problems;
    const pngset pngs = encodetextures(*s, o, problems);
    const std::string base = fs::path(out).stem().string();
    std::optional<gltfdocument> d = makegltf(*s, pngs, o, form, base, error, anims);
    if (!d) return false;
    const fs::path dir = fs::path(out).parent_path();
    for (const gltffile& f : d->files)
        if (samefile(dir / f.name, model)) {
            error = "the output " + (dir / f.name).string() + " is the model file itself";
            return false;
        }
    if (!writegltf(*d, out, form, error)) return false;
    std::printf("%s: %d models, %d meshes, %d textures", out.c_str(), d->models, d->meshes,
                d->textures);
    if (a.given) std::printf(", %d animations", d->animations);
    std::printf("\n");
    std::fflush(stdout);
    if (std::string w = warningof(*s, o, problems); !w.empty()) warnings.push_back(w);
    warnings.insert(warnings.end(), animwarnings.begin(), animwarnings.end());
    for (const modelanims& m : anims)
        a.played.insert(m.joints.begin(), m.joints.end());
    return true;
}

} // namespace

bool planrun(const std::vector<std::string>& args, gltfrun& run, std::string& error)
{
    std::error_code ec;
    if (args.empty()) {
        error = "no model file given (tavrik-gltf --help shows the usage)";
        return false;
    }
    if (args.size() >= 2 && fs::is_directory(args.back(), ec)) {
        run.files.assign(args.begin(), args.end() - 1);
        run.out = args.back();
        run.batch = true;
        return true;
    }
    if (args.size() > 2) {
        error = "with several model files the last argument must be an existing folder";
        return false;
    }
    run.files = {args[0]};
    if (args.size() == 1) {
        run.out = fs::path(args[0]).stem().string() + ".glb";
        return true;
    }
    run.out = args[1];
    const std::string ext = lowerextension(run.out);
    if (ext != ".glb" && ext != ".gltf") {
        error = "the output " + run.out + " must end in .glb or .gltf, or be an existing folder";
        return false;
    }
    return true;
}

int runall(const gltfrun& run)
{
    runanims a;
    if (!readanims(run, a)) return 1;
    std::string error;
    std::vector<std::string> warnings;
    if (!run.batch) {
        const std::string& model = run.files[0];
        if (!exportfile(model, run.out, run.options, a, error, warnings)) {
            std::fprintf(stderr, "tavrik-gltf: %s: %s\n", model.c_str(), error.c_str());
            return 1;
        }
        for (const std::string& w : warnings)
            warn(model, w);
        warnunplayed(a);
        return 0;
    }
    std::set<std::string> written;
    const std::size_t count = run.files.size();
    std::size_t failed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& model = run.files[i];
        const std::string out =
            (fs::path(run.out) / (fs::path(model).stem().string() + ".glb")).string();
        warnings.clear();
        bool ok;
        if (!written.insert(out).second) {
            error = "its output " + out + " was already written for an earlier file";
            ok = false;
        } else {
            ok = exportfile(model, out, run.options, a, error, warnings);
        }
        if (ok)
            std::fprintf(stderr, "tavrik-gltf: [%zu/%zu] %s -> %s\n", i + 1, count, model.c_str(),
                         out.c_str());
        else
            std::fprintf(stderr, "tavrik-gltf: [%zu/%zu] %s: FAILED: %s\n", i + 1, count,
                         model.c_str(), error.c_str());
        for (const std::string& w : warnings)
            warn(model, w);
        failed += ok ? 0 : 1;
    }
    warnunplayed(a);
    if (failed == 0) return 0;
    std::fprintf(stderr, "tavrik-gltf: %zu of %zu files failed\n", failed, count);
    return 1;
}

} // namespace tavrik::programs
