// importtextures: each image read and checked (every failure its own line), named after its
// file, encoded, and the texture file written whole.
#include "programs/import/importtextures.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "core/filebytes.h"
#include "core/printable.h"
#include "core/readpng.h"
#include "core/writewhole.h"
#include "ds/import/dictionary.h"
#include "ds/import/encode.h"
#include "ds/import/resize.h"
#include "ds/import/writetex0.h"
#include "programs/shared/report.h"

namespace tavrik::programs
{

namespace fs = std::filesystem;
using core::diagnostic;
using core::severity;

namespace
{

// Turns PNG images into one texture file: load reads an image and brings it to a texture's size,
// loadall names the images and rejects clashes, and importtextures encodes them together and
// writes the result. Diagnostics gather in one list, so a run tells of every bad image at once and
// stops before encoding. The order of the images must hold from loadall through encodetextures, as
// the closing lines pair images and encoded textures by index.
struct loaded {
    ds::sourceimage source;
    std::string path;
    std::string resized; // ", resized from WxH", when it was
};

diagnostic error(const std::string& path, std::string text)
{
    return {severity::error, path, std::nullopt, std::move(text)};
}

std::string size(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// The image of `path` at a texture's size, or why not.
std::optional<loaded> load(const std::string& path, bool resize, std::vector<diagnostic>& notes)
{
    core::result<std::vector<std::uint8_t>> bytes = core::readfile(path);
    if (!bytes) {
        notes.push_back(error(path, "cannot be read: " + bytes.error().text));
        return std::nullopt;
    }
    core::result<core::image> img = core::readpngbytes(*bytes);
    if (!img) {
        notes.push_back(core::about(path, img.error()));
        return std::nullopt;
    }
    // The texture name stays empty here; loadall fills it in from the path.
    loaded l{{"", std::move(*img)}, path, ""};
    // A reference into the result, so assigning the resized image below changes what is returned.
    core::image& i = l.source.img;
    // One bad side is enough: 64x100 is refused for its height alone, and with --resize both sides
    // go through textureside.
    if (!ds::texelside(i.width) || !ds::texelside(i.height)) {
        if (!resize) {
            notes.push_back(error(path, size(i.width, i.height) +
                                            " pixels: a texture's width and height are powers of "
                                            "two from 8 to 1024 (--resize makes them so)"));
            return std::nullopt;
        }
        const int w = ds::textureside(i.width), h = ds::textureside(i.height);
        // Must come before the resize, which overwrites the width and height it reports.
        l.resized = ", resized from " + size(i.width, i.height);
        i = ds::resizeimage(i, w, h);
    }
    return l;
}

// `name` as a texture or palette name: cut to what the file holds, with a warning.
std::string fitted(const std::string& path, const std::string& name, std::vector<diagnostic>& notes)
{
    std::string fit = ds::fitname(name);
    if (fit != name)
        notes.push_back({severity::warning, path, std::nullopt,
                         "the name '" + name +
                             "' is longer than the 16 bytes a name holds: cut to '" + fit + "'"});
    return fit;
}

// Asks the file system rather than comparing text, so other spellings and links to the output are
// caught. An output that does not exist yet gives false, not an exception.
bool sameplace(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// A failing image adds its note and is skipped, so the later ones are still looked at. The list
// returned may therefore be short, and is fit for use only when the notes hold no error.
std::vector<loaded> loadall(const importrun& run, std::vector<diagnostic>& notes)
{
    std::vector<loaded> images;
    for (const std::string& path : run.inputs) {
        if (sameplace(path, run.output)) {
            notes.push_back(error(run.output, "is one of the images: -o must name another file"));
            continue;
        }
        std::optional<loaded> l = load(path, run.resize, notes);
        if (!l) continue;
        // 'art/grass.png' gives 'grass'. The cut comes before the clash check below, so two long
        // names that differ only past the cut are found to clash.
        l->source.name = fitted(path, fs::path(path).stem().string(), notes);
        if (l->source.name.empty()) {
            notes.push_back(error(path, "its file name gives no texture name"));
            continue;
        }
        for (const loaded& other : images)
            if (other.source.name == l->source.name) {
                notes.push_back(error(path, "its texture would be named '" + l->source.name +
                                                "', as " + other.path + "'s is"));
                // One line per clashing image is enough. The image is still added to the list, but
                // the error already noted keeps the run from using it.
                break;
            }
        images.push_back(std::move(*l));
    }
    return images;
}

} // namespace

int importtextures(const importrun& run)
{
    const reporter say{"tavrik-import"};
    std::vector<diagnostic> notes;
    std::vector<loaded> images = loadall(run, notes);
    ds::encodeoptions o;
    // The command line has refused words that parseformat does not know, so a word that gives no
    // format here means that none was asked for.
    o.format = ds::parseformat(run.format);
    o.dither = run.dither;
    o.q = run.quality == "fast" ? ds::quality::fast : ds::quality::best;
    // The path is left empty because this name belongs to no single image. Done before the report,
    // so a cut palette name is warned of with the rest.
    if (!run.palette.empty()) o.palette = fitted("", run.palette, notes);
    say.report(notes);
    // The notes were reported first, so warnings are shown whether the run stops here or goes on.
    if (core::failed(notes)) return 1;
    notes.clear();

    // Copies, not moves: images is still needed for the paths and resize notes printed at the end.
    std::vector<ds::sourceimage> sources;
    for (const loaded& l : images)
        sources.push_back(l.source);
    const ds::textureset set = ds::encodetextures(sources, o);
    // The file writer takes the plain entries; how near each texture came stays behind in set for
    // the closing lines.
    std::vector<ds::texentry> textures;
    for (const ds::encodedtexture& e : set.textures)
        textures.push_back(e.tex);
    // The file is built whole in memory, so a failure here leaves the output path untouched.
    const core::result<std::vector<std::uint8_t>> file = ds::writebtx0(textures, set.palettes);
    if (!file) {
        say.report(core::about(run.output, file.error()));
        return 1;
    }
    if (core::result<void> written = core::writewhole(run.output, *file); !written) {
        say.report(error(run.output, "cannot be written: " + written.error().text));
        return 1;
    }
    for (std::size_t i = 0; i < set.textures.size(); ++i) {
        const ds::encodedtexture& e = set.textures[i];
        std::printf("%s\n", core::printable(images[i].path + ": texture '" + e.tex.name + "' " +
                                            size(e.tex.width, e.tex.height) + " " +
                                            ds::formatword(e.tex.format) + ", " + psnrtext(e) +
                                            images[i].resized)
                                .c_str());
    }
    std::printf("%s\n",
                core::printable(run.output + ": " +
                                core::counted(textures.size(), "texture", "textures") + ", " +
                                core::counted(set.palettes.size(), "palette", "palettes") + ", " +
                                std::to_string(file->size()) + " bytes")
                    .c_str());
    return 0;
}

// An exact texture has no error, and PSNR has no finite value then, so a word takes its place.
// Otherwise two decimals are kept: 38.456 gives 'PSNR 38.46 dB'. importmodel prints its textures
// with this too.
std::string psnrtext(const ds::encodedtexture& e)
{
    if (e.exact) return "exact";
    char text[64];
    std::snprintf(text, sizeof text, "PSNR %.2f dB", e.psnr);
    return text;
}

} // namespace tavrik::programs
