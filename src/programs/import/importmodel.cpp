// importmodel: the document read, refused when an output would go over it, imported, its
// warnings reported, the files written whole and each one's lines printed.
#include "programs/import/importmodel.h"

#include <cstdio>
#include <filesystem>

#include "core/filebytes.h"
#include "core/printable.h"
#include "core/writewhole.h"
#include "ds/import/importgltf.h"
#include "ds/import/texformat.h"
#include "programs/import/importtextures.h"
#include "programs/shared/report.h"

namespace tavrik::programs
{

namespace fs = std::filesystem;
using core::diagnostic;
using core::severity;

namespace
{

// Turns one glTF document into a model file and, when the import gives one, a joint animation file
// beside it. importmodel refuses outputs that are the input, reads the bytes, lets importgltf
// build both files in memory, reports its notes and only then writes, the model first. Each
// failure is reported as one diagnostic and gives status 1. The lines on standard output come
// last, so they speak of files already written.
diagnostic error(const std::string& path, std::string text)
{
    return {severity::error, path, std::nullopt, std::move(text)};
}

// Compares the files themselves, not the spelling, so 'a.glb' and './a.glb' match, as does a link.
// The error_code form gives false instead of throwing when a path does not exist, as is usual for
// an output not yet written.
bool sameplace(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// The cast is needed because std::tolower is undefined for negative values, which a plain char can
// hold for bytes above 127.
std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// %g gives at most six significant digits and drops trailing zeros: 0.5 prints as '0.5' and 16 as
// '16'.
std::string scaletext(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

void print(const std::string& line)
{
    std::printf("%s\n", core::printable(line).c_str());
}

} // namespace

// Only the last extension is replaced: 'out/a.b.tavrik' gives 'out/a.b.nsbca'.
std::string animationpath(const std::string& output)
{
    return fs::path(output).replace_extension(".nsbca").string();
}

int importmodel(const modelrun& run)
{
    const reporter say{"tavrik-import"};
    const std::string animpath = animationpath(run.output);
    // The animation path is checked too, although the user never typed it, and before anything is
    // read.
    for (const std::string& out : {run.output, animpath})
        if (sameplace(run.input, out)) {
            say.report(error(out, "is the glTF file: -o must name another file"));
            return 1;
        }
    core::result<std::vector<std::uint8_t>> bytes = core::readfile(run.input);
    if (!bytes) {
        say.report(error(run.input, "cannot be read: " + bytes.error().text));
        return 1;
    }
    ds::importoptions o;
    o.textures = run.textures;
    o.anims = run.anims;
    o.resize = run.resize;
    o.dither = run.dither;
    // Every word but 'fast' means best; the command line lets through only those two.
    o.q = run.quality == "fast" ? ds::quality::fast : ds::quality::best;
    o.name = fs::path(run.output).stem().string();
    const fs::path input(run.input);
    // The name alone decides, in either case: 'HERO.GLB' is read as binary, any other extension as
    // not binary.
    const bool binary = lower(input.extension().string()) == ".glb";
    core::result<ds::importedfile> f =
        ds::importgltf(*bytes, binary, input.parent_path().string(), o);
    if (!f) {
        say.report(core::about(run.input, f.error()));
        return 1;
    }
    for (diagnostic& d : f->notes)
        d = core::about(run.input, d);
    say.report(f->notes);
    // neither output over the document nor a buffer or image of a .gltf
    core::inputfiles inputs;
    // The check at the top knew only the document itself; the other files it draws on are known
    // once the import has read them.
    inputs.add(run.input);
    for (const std::string& p : f->read)
        inputs.add(p);
    if (core::result<void> w = core::writewhole(core::named(run.output), f->model, &inputs); !w) {
        say.report(error(run.output, "cannot be written: " + w.error().text));
        return 1;
    }
    if (f->anim)
        if (core::result<void> w = core::writewhole(core::named(animpath), *f->anim, &inputs); !w) {
            say.report(error(animpath, "cannot be written: " + w.error().text));
            // A failed removal is ignored: the error_code form does not throw, and the status is 1
            // either way.
            std::error_code ec;
            fs::remove(run.output, ec); // the model alone would play without its animations
            return 1;
        }
    for (const ds::importedtexture& t : f->textures)
        print(run.input + ": " + t.label + ": texture '" + t.tex.tex.name + "' " +
              std::to_string(t.tex.tex.width) + "x" + std::to_string(t.tex.tex.height) + " " +
              ds::formatword(t.tex.tex.format) + ", " + psnrtext(t.tex) + t.resized);
    for (const ds::importedmodel& m : f->models)
        print(run.output + ": model '" + m.name +
              "': " + core::counted(std::size_t(m.nodes), "node", "nodes") + ", " +
              core::counted(std::size_t(m.materials), "material", "materials") + ", " +
              core::counted(std::size_t(m.polygons), "polygon", "polygons") + ", " +
              core::counted(std::size_t(m.drawn.vertices), "vertex", "vertices") + ", " +
              core::counted(std::size_t(m.drawn.triangles), "triangle", "triangles") + ", " +
              core::counted(std::size_t(m.drawn.quads), "quad", "quads") + ", position scale " +
              scaletext(m.posscale));
    print(run.output + ": " + core::counted(f->models.size(), "model", "models") + ", " +
          core::counted(f->textures.size(), "texture", "textures") + ", " +
          core::counted(std::size_t(f->palettes), "palette", "palettes") + ", " +
          std::to_string(f->model.size()) + " bytes");
    if (f->anim)
        print(animpath + ": " +
              core::counted(std::size_t(f->animations), "joint animation", "joint animations") +
              ", " + std::to_string(f->anim->size()) + " bytes");
    return 0;
}

} // namespace tavrik::programs
