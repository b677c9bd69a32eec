// tavrik-gltf's outputs: their names and forms, the load, export and write of each model file,
// and the lines it prints: one per file written, one warning per damaged file, one per failure.
#include "programs/gltfrun.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

#include "scene/loadscene.h"

namespace
{

namespace fs = std::filesystem;

// The extension keeps its dot and runs from the last dot of the name, so "A.GLB" gives ".glb", and
// a name without one gives an empty string.
std::string lowerextension(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // plain char can hold for bytes above 127.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Tries the file system first, which sees through links, then falls back to comparing resolved
// paths, because an output not written yet has no file to compare.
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
    // The scene's own warnings go in front, so one of them, when there is any, becomes the problem
    // that is quoted in full.
    problems.insert(problems.begin(), s.warnings.begin(), s.warnings.end());
    // With one model chosen, models that failed to build are no concern of this export; the damage
    // test below narrows in the same way.
    if (o.model < 0) problems.insert(problems.end(), s.failures.begin(), s.failures.end());
    for (const scenemodel& m : s.models)
        if (m.damaged && (o.model < 0 || m.index == o.model)) {
            // Room for "0x", the 16 digits of a 64-bit offset and the ending zero, 19 characters
            // in all.
            char at[24];
            std::snprintf(at, sizeof at, "0x%zx", m.damaged->offset);
            problems.push_back("model " + std::to_string(m.index) + " '" + m.name +
                               "': damaged at byte " + at + ": " + m.damaged->what +
                               "; exported as far as it could be built");
        }
    if (problems.empty()) return "";
    // Three problems give the text of the first followed by " (and 2 more)"; a single one stands
    // alone.
    std::string text = problems[0];
    if (problems.size() > 1) text += " (and " + std::to_string(problems.size() - 1) + " more)";
    return text;
}

// One model file to one output; false with `error` set. `warning` gets the line for a file
// exported from damaged data.
bool exportfile(const std::string& model, const std::string& out, const gltfoptions& o,
                std::string& error, std::string& warning)
{
    // Whatever does not end in .gltf is written as binary.
    const gltfform form = lowerextension(out) == ".gltf" ? gltfform::separate : gltfform::binary;
    // Checked before loading, so a clash costs no work; the files beside a .gltf are checked
    // later, when their names are known.
    if (samefile(out, model)) {
        error = "the output " + out + " is the model file itself";
        return false;
    }
    std::optional<scene> s = loadscenefile(model, error);
    if (!s) return false;
    std::vector<std::string> problems;
    const pngset pngs = encodetextures(*s, o, problems);
    const std::string base = fs::path(out).stem().string();
    std::optional<gltfdocument> d = makegltf(*s, pngs, o, form, base, error);
    if (!d) return false;
    // Empty for a bare file name, and joining a name to it then leaves that name in the current
    // folder.
    const fs::path dir = fs::path(out).parent_path();
    // The document lists the files it will be written as. This has to come before writegltf, which
    // could otherwise replace the model.
    for (const gltffile& f : d->files)
        if (samefile(dir / f.name, model)) {
            error = "the output " + (dir / f.name).string() + " is the model file itself";
            return false;
        }
    if (!writegltf(*d, out, form, error)) return false;
    std::printf("%s: %d models, %d meshes, %d textures\n", out.c_str(), d->models, d->meshes,
                d->textures);
    // Flushed per file so that a reader at the other end of a pipe sees the line at once, in step
    // with the unbuffered lines on standard error.
    std::fflush(stdout);
    // Set only on success; a failing export leaves the caller's string as it was.
    warning = warningof(*s, o, problems);
    return true;
}

} // namespace

// The cases go from the most telling to the least: an existing folder in last place makes a batch,
// and only then does the number of arguments decide.
bool planrun(const std::vector<std::string>& args, gltfrun& run, std::string& error)
{
    std::error_code ec;
    if (args.empty()) {
        error = "no model file given (tavrik-gltf --help shows the usage)";
        return false;
    }
    // A lone argument is never taken as the output folder, as no input would be left. The error
    // code form answers false for a path that does not exist instead of throwing.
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
        // The stem drops the folder and the last extension, so "x/y.nsbmd" becomes "y.glb" in the
        // current folder.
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

// A single run needs at least one entry in files, which planrun ensures. A batch carries on after
// a failing file and counts it.
int runall(const gltfrun& run)
{
    std::string error, warning;
    if (!run.batch) {
        const std::string& model = run.files[0];
        if (!exportfile(model, run.out, run.options, error, warning)) {
            std::fprintf(stderr, "tavrik-gltf: %s: %s\n", model.c_str(), error.c_str());
            return 1;
        }
        if (!warning.empty())
            std::fprintf(stderr, "tavrik-gltf: %s: warning: %s\n", model.c_str(), warning.c_str());
        return 0;
    }
    // Outputs keep only the base name, so a/x.nsbmd and b/x.nsbmd both lead to x.glb; the set
    // makes the second one fail instead of replacing the first.
    std::set<std::string> written;
    const std::size_t count = run.files.size();
    std::size_t failed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& model = run.files[i];
        const std::string out =
            (fs::path(run.out) / (fs::path(model).stem().string() + ".glb")).string();
        // Without this, a file that fails or has no output of its own would repeat the warning of
        // the file before it.
        warning.clear();
        bool ok;
        if (!written.insert(out).second) {
            error = "its output " + out + " was already written for an earlier file";
            ok = false;
        } else {
            ok = exportfile(model, out, run.options, error, warning);
        }
        if (ok)
            std::fprintf(stderr, "tavrik-gltf: [%zu/%zu] %s -> %s\n", i + 1, count, model.c_str(),
                         out.c_str());
        else
            std::fprintf(stderr, "tavrik-gltf: [%zu/%zu] %s: FAILED: %s\n", i + 1, count,
                         model.c_str(), error.c_str());
        if (!warning.empty())
            std::fprintf(stderr, "tavrik-gltf: %s: warning: %s\n", model.c_str(), warning.c_str());
        failed += ok ? 0 : 1;
    }
    if (failed == 0) return 0;
    std::fprintf(stderr, "tavrik-gltf: %zu of %zu files failed\n", failed, count);
    return 1;
}
