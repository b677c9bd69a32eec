// tavrik-gltf's outputs: their names and forms, the animation files, the load, export and write
// of each model file, and the lines it prints: one per file written, one warning per damaged
// file and per animation left out, one per failure.
#include "programs/gltf/gltfrun.h"

#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>

#include "ds/export/bake.h"
#include "ds/scene/messages.h"
#include "ds/scene/visible.h"
#include "programs/shared/outnames.h"

namespace tavrik::programs
{

using core::counted;
using core::severity;
using ds::animfile;
using ds::gltfdocument;
using ds::gltffile;
using ds::gltfform;
using ds::gltfoptions;
using ds::makegltf;
using ds::modelanims;
using ds::pngset;
using ds::scene;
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

// The animations that played on some model exported.
struct played {
    std::mutex lock; // the models exported at once add to `anims`
    std::set<const void*> anims;
};

// A warning for each animation given that played on no model exported.
void warnunplayed(const std::vector<animfile>& given, const played& a)
{
    for (const animfile& f : given)
        eachlist(f, [&](const auto& list) {
            for (const auto& anim : list)
                if (!a.anims.count(&anim))
                    lines.report({severity::warning,
                                  f.path,
                                  {},
                                  std::string(core::infoof(f.kind).words) + " animation '" +
                                      anim.name + "' plays on no model exported: skipped"});
        });
}

// The animations that play on the models of `m`, for warnunplayed.
void markplayed(played& a, const std::vector<modelanims>& anims)
{
    std::lock_guard<std::mutex> lock(a.lock);
    for (const modelanims& m : anims) {
        a.anims.insert(m.joints.begin(), m.joints.end());
        a.anims.insert(m.visibilities.begin(), m.visibilities.end());
        for (const auto& b : m.patterns)
            a.anims.insert(b.anim);
        for (const auto& b : m.srts)
            a.anims.insert(b.anim);
        for (const auto& b : m.colours)
            a.anims.insert(b.anim);
    }
}

bool samefile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    const fs::path ca = fs::weakly_canonical(a, ec), cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

// The first of the problems met while building what was exported (the scene's notes, with the
// textures that could not be encoded after its warnings), and how many more.
std::string warningof(const scene& s, const gltfoptions& o, const std::vector<std::string>& pngs)
{
    std::vector<std::string> problems;
    for (const core::diagnostic& d : ds::notes(s, "", "exported", o.model))
        problems.push_back(d.level == core::severity::warning && d.offset
                               ? d.text + "; exported as far as it could be built"
                               : d.text);
    problems.insert(problems.begin() + static_cast<std::ptrdiff_t>(s.warnings.size()), pngs.begin(),
                    pngs.end());
    if (problems.empty()) return "";
    std::string text = problems[0];
    if (problems.size() > 1) text += " (and " + std::to_string(problems.size() - 1) + " more)";
    return text;
}

// One model file to one output. Its notes: what its load met (a companion that cannot be read,
// textures found nowhere), the warning for a file exported from damaged data, then one for
// each node or material that an animation names and a model lacks. Without --anim, the joint
// animations found beside it play.
outcome exportfile(buildjob job, const gltfoptions& o, played& a)
{
    outcome r;
    const std::string& out = job.output;
    const gltfform form = lowerextension(out) == ".gltf" ? gltfform::separate : gltfform::binary;
    if (samefile(out, job.input)) {
        r.done = core::failure("the output " + out + " is the model file itself");
        return r;
    }
    core::result<loadedmodel> l = buildmodel(std::move(job.bytes));
    if (!l) {
        r.done = l.error();
        return r;
    }
    scene& s = l->s;
    const bool given = !job.anims.empty();
    const std::vector<animfile>& plays = given ? job.anims : l->anims;
    std::vector<modelanims> anims;
    std::vector<std::string> animwarnings;
    // animations of other names fit only the files given, in a run of one model
    if (!plays.empty())
        anims = ds::bindall(s, plays, ds::bindsbyfit(s, given, job.onefile), animwarnings, o.model,
                            false);
    const std::vector<std::string> baked = ds::bakeuvs(s, o);
    std::vector<std::string> problems;
    const pngset pngs = encodetextures(s, o, problems);
    const std::string base = fs::path(out).stem().string();
    core::result<gltfdocument> d = makegltf(s, pngs, o, form, base, anims);
    if (!d) {
        r.done = d.error();
        return r;
    }
    const fs::path dir = fs::path(out).parent_path();
    for (const gltffile& f : d->files)
        if (samefile(dir / f.name, job.input)) {
            r.done = core::failure("the output " + (dir / f.name).string() +
                                   " is the model file itself");
            return r;
        }
    if (core::result<void> w = writegltf(*d, job.where, form, job.inputs); !w) {
        r.done = w;
        return r;
    }
    std::string line = out + ": " + counted(d->models, "model", "models") + ", " +
                       counted(d->meshes, "mesh", "meshes") + ", " +
                       counted(d->textures, "texture", "textures");
    if (given || !plays.empty()) line += ", " + counted(d->animations, "animation", "animations");
    r.written.push_back(line);
    r.notes = std::move(l->notes);
    if (std::string w = warningof(s, o, problems); !w.empty())
        r.notes.push_back({severity::warning, job.input, {}, w});
    for (const std::string& w : animwarnings)
        r.notes.push_back({severity::warning, job.input, {}, w});
    for (const std::string& w : baked)
        r.notes.push_back({severity::warning, job.input, {}, w});
    if (std::string w = ds::leftoutline(*d); !w.empty())
        r.notes.push_back({severity::warning, job.input, {}, w});
    for (const ds::scenemodel& m : s.models)
        if (o.model < 0 || m.index == o.model)
            if (std::string w = ds::invisibleline(m, o.alpha0); !w.empty())
                r.notes.push_back({severity::warning, job.input, {}, w});
    if (given) markplayed(a, anims);
    return r;
}

} // namespace

bool planrun(const std::vector<std::string>& args, const std::string& output, gltfrun& run,
             std::string& error)
{
    modelrun& m = run.models;
    m.extension = ".glb";
    if (args.empty()) {
        error = "no model file given (tavrik-gltf --help shows the usage)";
        return false;
    }
    if (!output.empty() && namesfile(output, {".glb", ".gltf"}, args.size(), error)) {
        if (!error.empty()) return false;
        m.inputs = args;
        m.out = output;
        return true;
    }
    if (!output.empty()) {
        m.inputs = args;
        m.out = output;
        m.batch = m.makeout = true;
        return true;
    }
    if (isbatch(args)) {
        m.inputs.assign(args.begin(), args.end() - 1);
        m.out = args.back();
        m.batch = true;
        return true;
    }
    if (args.size() > 2) {
        error = "with several model files the last argument must be an existing folder (or "
                "-o DIR name one)";
        return false;
    }
    m.inputs = {args[0]};
    if (args.size() == 1) {
        // named as a batch names its outputs: no control byte, '/' or leading dot in it
        m.out = safename(stemof(args[0].substr(args[0].rfind('/') + 1))) + ".glb";
        return true;
    }
    m.out = args[1];
    const std::string ext = lowerextension(m.out);
    if (ext != ".glb" && ext != ".gltf") {
        error = "the output " + m.out + " must end in .glb or .gltf, or be an existing folder";
        return false;
    }
    return true;
}

int runall(const gltfrun& run)
{
    played a;
    modelrun m = run.models;
    m.after = [&](bool ok, const std::vector<animfile>& given) {
        if (m.batch || ok) warnunplayed(given, a);
    };
    return runmodels(m, lines,
                     [&](buildjob job) { return exportfile(std::move(job), run.options, a); });
}

} // namespace tavrik::programs
