// tavrik-gltf's outputs: their names and forms, the animation files, the load, export and write
// of each model file, and the lines it prints: one per file written, one warning per damaged
// file and per animation left out, one per failure.
#include "programs/gltf/gltfrun.h"

#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>

#include "ds/anim/animfiles.h"
#include "ds/anim/readanim.h"
#include "ds/export/bake.h"
#include "ds/scene/messages.h"
#include "files/container.h"
#include "programs/shared/batch.h"
#include "programs/shared/loadinput.h"
#include "programs/shared/workers.h"

namespace tavrik::programs
{

using core::counted;
using core::diagnostic;
using core::severity;
using ds::animfile;
using ds::damageline;
using ds::gltfdocument;
using ds::gltffile;
using ds::gltfform;
using ds::gltfoptions;
using ds::makegltf;
using ds::modelanims;
using ds::pngset;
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

// The animations of the run's animation files, and the ones that played on some model.
struct runanims {
    bool given = false;  // --anim was given: the lines written count the animations
    bool onefile = true; // one model file is exported: an animation of another name may fit
    std::vector<animfile> files;
    std::mutex lock; // of `played`, which the models exported at once add to
    std::set<const void*> played;
};

// Reads the animation files, with a warning for each animation skipped; false, with a line per
// file on standard error, when one is no animation file or cannot be read.
bool readanims(const gltfrun& run, runanims& a)
{
    std::vector<diagnostic> errors;
    a.given = !run.anims.empty();
    a.onefile = run.files.size() == 1;
    a.files = readanimations(run.anims, errors);
    lines.report(errors);
    if (!errors.empty()) return false;
    for (const animfile& f : a.files)
        lines.report(skipnotes(f));
    return true;
}

// A warning for each animation that played on no model exported.
void warnunplayed(const runanims& a)
{
    for (const animfile& f : a.files)
        eachlist(f, [&](const auto& list) {
            for (const auto& anim : list)
                if (!a.played.count(&anim))
                    lines.report({severity::warning,
                                  f.path,
                                  {},
                                  std::string(core::infoof(f.kind).words) + " animation '" +
                                      anim.name + "' plays on no model exported: skipped"});
        });
}

// The animations that play on the models of `m`, for warnunplayed.
void markplayed(runanims& a, const std::vector<modelanims>& anims)
{
    std::lock_guard<std::mutex> lock(a.lock);
    for (const modelanims& m : anims) {
        a.played.insert(m.joints.begin(), m.joints.end());
        a.played.insert(m.visibilities.begin(), m.visibilities.end());
        for (const auto& b : m.patterns)
            a.played.insert(b.anim);
        for (const auto& b : m.srts)
            a.played.insert(b.anim);
        for (const auto& b : m.colours)
            a.played.insert(b.anim);
    }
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
    for (std::size_t i = 0; i < s.warnings.size(); ++i)
        problems.insert(problems.begin() + static_cast<std::ptrdiff_t>(i),
                        ds::warningline(s.warnings[i], "exported"));
    if (o.model < 0) problems.insert(problems.end(), s.failures.begin(), s.failures.end());
    for (const scenemodel& m : s.models)
        if (m.damaged && (o.model < 0 || m.index == o.model))
            problems.push_back(damageline(m) + "; exported as far as it could be built");
    if (problems.empty()) return "";
    std::string text = problems[0];
    if (problems.size() > 1) text += " (and " + std::to_string(problems.size() - 1) + " more)";
    return text;
}

// One model file to one output. Its notes: what its load met (a companion that cannot be read,
// textures found nowhere), the warning for a file exported from damaged data, then one for
// each node or material that an animation names and a model lacks. Without --anim, the joint
// animations found beside it play.
outcome exportfile(const std::string& model, modelbytes bytes, const std::string& out,
                   const gltfoptions& o, runanims& a)
{
    outcome r;
    std::string& error = r.error;
    const gltfform form = lowerextension(out) == ".gltf" ? gltfform::separate : gltfform::binary;
    if (samefile(out, model)) {
        error = "the output " + out + " is the model file itself";
        return r;
    }
    std::optional<loadedmodel> l = buildmodel(std::move(bytes), error);
    if (!l) return r;
    scene& s = l->s;
    const std::vector<animfile>& played = a.given ? a.files : l->anims;
    std::vector<modelanims> anims;
    std::vector<std::string> animwarnings;
    if (!played.empty())
        for (const scenemodel& m : s.models) {
            anims.emplace_back();
            if (o.model >= 0 && m.index != o.model) continue;
            // animations of other names fit only the files given, in a run of one model
            anims.back() =
                bindanims(s, m, played, a.given && a.onefile && s.models.size() == 1, animwarnings);
        }
    const std::vector<std::string> baked = ds::bakeuvs(s, o);
    std::vector<std::string> problems;
    const pngset pngs = encodetextures(s, o, problems);
    const std::string base = fs::path(out).stem().string();
    std::optional<gltfdocument> d = makegltf(s, pngs, o, form, base, error, anims);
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
    if (a.given || !played.empty())
        line += ", " + counted(d->animations, "animation", "animations");
    r.written.push_back(line);
    r.notes = std::move(l->notes);
    if (std::string w = warningof(s, o, problems); !w.empty())
        r.notes.push_back({severity::warning, model, {}, w});
    for (const std::string& w : animwarnings)
        r.notes.push_back({severity::warning, model, {}, w});
    for (const std::string& w : baked)
        r.notes.push_back({severity::warning, model, {}, w});
    if (std::string w = ds::leftoutline(*d); !w.empty())
        r.notes.push_back({severity::warning, model, {}, w});
    if (a.given) markplayed(a, anims);
    r.ok = true;
    return r;
}

// The --textures files, each a failure of the run when it cannot be read.
bool readtextures(const gltfrun& run, modelsearch& search)
{
    bool ok = true;
    for (const std::string& path : run.textures) {
        std::string error;
        if (std::optional<files::neighbour> n = readtexturefile(path, error))
            search.textures.push_back(std::move(*n));
        else
            ok = false, lines.report({severity::error, path, {}, error});
    }
    return ok;
}

// A single input that is a ROM image, an archive or a folder asks for a batch.
bool containerinput(const std::string& path, std::string& error)
{
    std::error_code ec;
    std::string kind = fs::is_directory(path, ec) ? "a folder" : "";
    if (kind.empty()) {
        std::optional<files::resolved> r = openinput(path, error);
        std::string why;
        if (r && r->file.what == files::kind::archive) kind = "an archive";
        if (r && r->file.what == files::kind::other && files::readrom(r->file.bytes, why))
            kind = "a ROM image";
    }
    if (!kind.empty())
        error = "is " + kind + ": its models go to an output folder (FOLDER last, or -o DIR)";
    return !kind.empty();
}

} // namespace

bool planrun(const std::vector<std::string>& args, gltfrun& run, std::string& error)
{
    if (args.empty()) {
        error = "no model file given (tavrik-gltf --help shows the usage)";
        return false;
    }
    if (!run.output.empty()) {
        run.files = args;
        run.out = run.output;
        run.batch = true;
        return true;
    }
    if (isbatch(args)) {
        run.files.assign(args.begin(), args.end() - 1);
        run.out = args.back();
        run.batch = true;
        return true;
    }
    if (args.size() > 2) {
        error = "with several model files the last argument must be an existing folder (or "
                "-o DIR name one)";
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
    modelsearch search;
    const bool anims = readanims(run, a);
    if (!readtextures(run, search) || !anims) return 1;
    search.anims = !a.given && !run.noanim;
    const buildfn build = [&](const std::string& model, modelbytes bytes, const std::string& out) {
        return exportfile(model, std::move(bytes), out, run.options, a);
    };
    if (!run.batch) {
        std::string error;
        if (containerinput(run.files[0], error)) {
            lines.report({severity::error, run.files[0], {}, error});
            return 1;
        }
        const int status = runmodel(run.files[0], run.out, search, lines, build);
        if (status == 0) warnunplayed(a);
        return status;
    }
    if (!run.output.empty() && !makefolder(run.output, lines)) return 1;
    const batchcount c = runmodels(
        {run.files, run.out, ".glb", run.jobs ? run.jobs : defaultjobs()}, search, lines, build);
    warnunplayed(a);
    return endmodels(c, lines);
}

} // namespace tavrik::programs
