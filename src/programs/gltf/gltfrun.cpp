// tavrik-gltf's outputs: their names and forms, the animation files, the load, export and write
// of each model file, and the lines it prints: one per file written, one warning per damaged
// file and per animation left out, one per failure.
#include "programs/gltf/gltfrun.h"

#include <cctype>
#include <filesystem>
#include <set>

#include "ds/anim/animfiles.h"
#include "ds/anim/readanim.h"
#include "ds/scene/loadscene.h"
#include "ds/scene/messages.h"
#include "programs/shared/batch.h"

namespace tavrik::programs
{

using core::counted;
using core::diagnostic;
using core::severity;
using ds::animfile;
using ds::animkind;
using ds::damageline;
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
using ds::skipnotes;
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

const reporter lines{"tavrik-gltf", true}; // warnings labelled as such

// The joint animations of the run's animation files, and the ones that played on some model.
struct runanims {
    bool given = false; // --anim was given: the lines written count the animations
    std::vector<animfile> files;
    std::set<const jointanim*> played;
};

// Reads the animation files, with a warning for each animation skipped and for each file whose
// kind glTF cannot animate; false, with a line per file on standard error, when one is no
// animation file or cannot be read.
bool readanims(const gltfrun& run, runanims& a)
{
    std::vector<diagnostic> errors;
    a.given = !run.anims.empty();
    a.files = readanimfiles(run.anims, errors);
    lines.report(errors);
    if (!errors.empty()) return false;
    for (animfile& f : a.files) {
        lines.report(skipnotes(f));
        if (f.kind != animkind::joint)
            lines.report({severity::warning,
                          f.path,
                          {},
                          std::string(kindwords(f.kind)) +
                              " animations are not exported: glTF 2.0 has no core form for them"});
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
                lines.report(
                    {severity::warning,
                     f.path,
                     {},
                     "joint animation '" + j.name + "' plays on no model exported: skipped"});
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
        if (m.damaged && (o.model < 0 || m.index == o.model))
            problems.push_back(damageline(m) + "; exported as far as it could be built");
    if (problems.empty()) return "";
    std::string text = problems[0];
    if (problems.size() > 1) text += " (and " + std::to_string(problems.size() - 1) + " more)";
    return text;
}

// One model file to one output. Its notes: the warning for a file exported from damaged data,
// then one for each node or material that an animation names and a model lacks.
outcome exportfile(const std::string& model, const std::string& out, const gltfoptions& o,
                   runanims& a)
{
    outcome r;
    std::string& error = r.error;
    const gltfform form = lowerextension(out) == ".gltf" ? gltfform::separate : gltfform::binary;
    if (samefile(out, model)) {
        error = "the output " + out + " is the model file itself";
        return r;
    }
    std::optional<scene> s = loadscenefile(model, error);
    if (!s) return r;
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
    if (!d) return r;
    const fs::path dir = fs::path(out).parent_path();
    for (const gltffile& f : d->files)
        if (samefile(dir / f.name, model)) {
            error = "the output " + (dir / f.name).string() + " is the model file itself";
            return r;
        }
    if (!writegltf(*d, out, form, error)) return r;
    std::string line = out + ": " + counted(d->models, "model", "models") + ", " +
                       counted(d->meshes, "mesh", "meshes") + ", " +
                       counted(d->textures, "texture", "textures");
    if (a.given) line += ", " + counted(d->animations, "animation", "animations");
    r.written.push_back(line);
    if (std::string w = warningof(*s, o, problems); !w.empty())
        r.notes.push_back({severity::warning, model, {}, w});
    for (const std::string& w : animwarnings)
        r.notes.push_back({severity::warning, model, {}, w});
    for (const modelanims& m : anims)
        a.played.insert(m.joints.begin(), m.joints.end());
    r.ok = true;
    return r;
}

} // namespace

bool planrun(const std::vector<std::string>& args, gltfrun& run, std::string& error)
{
    if (args.empty()) {
        error = "no model file given (tavrik-gltf --help shows the usage)";
        return false;
    }
    if (isbatch(args)) {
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
    const convertfn convert = [&](const std::string& model, const std::string& out) {
        return exportfile(model, out, run.options, a);
    };
    if (!run.batch) {
        const int status = runone(run.files[0], run.out, lines, convert);
        if (status == 0) warnunplayed(a);
        return status;
    }
    const batch b{run.files, run.out, ".glb", "output"};
    const std::size_t failed = runbatch(b, lines, convert);
    warnunplayed(a);
    return endbatch(failed, b.inputs.size(), lines);
}

} // namespace tavrik::programs
