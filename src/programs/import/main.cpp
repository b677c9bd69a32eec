// tavrik-import: writes PNG images as a DS texture file, or a glTF model as a DS model file.
#include <filesystem>

#include "ds/import/texformat.h"
#include "programs/import/importmodel.h"
#include "programs/import/importtextures.h"
#include "programs/shared/cli.h"
#include "programs/shared/report.h"

namespace
{

// One command line serves two imports, chosen by the inputs' names: if any input is a .glb or
// .gltf the run goes to importmodel, else to importtextures. The options fill an importrun, and
// the model path copies the ones both share into its own modelrun. Options that suit only the
// other kind are refused after the parse, through the CLI::Option pointers kept for them, since
// the kind is not known before the inputs are.
bool gltfname(const std::string& path)
{
    // The file is not opened; only its extension counts, in either case, so 'HERO.GLB' is a model.
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".glb" || ext == ".gltf";
}

} // namespace

int main(int argc, char** argv)
{
    using namespace tavrik;
    CLI::App app{
        "tavrik-import: writes PNG images as a DS texture file (BTX0), one texture per image "
        "named after its file (at most 16 bytes), with the palettes they need; or a glTF model "
        "as a DS model file (BMD0) with its textures, and its joint animations as a joint "
        "animation file beside it.\n"
        "  tavrik-import [options] IMAGE.png... -o OUT.nsbtx\n"
        "  tavrik-import [options] MODEL.glb|MODEL.gltf -o OUT.tavrik\n"
        "Without --format each image takes the palette format that holds its colours and alpha "
        "exactly in the fewest bytes, else 4x4 or direct colour when one holds it exactly, else "
        "4x4 when it has no translucent pixel, else a3i5 or a5i3, whichever shows it nearer. "
        "Prints 'PATH: texture 'NAME' WxH FORMAT, exact' per image (PSNR X dB "
        "in place of exact where the format could not hold it exactly), then 'OUT: N textures, "
        "P palettes, B bytes'. A model prints a line per texture, 'OUT: model 'NAME': N nodes, "
        "M materials, P polygons, V vertices, T triangles, Q quads, position scale S' per model, "
        "'OUT: M models, N textures, P palettes, B bytes', and 'OUT.nsbca: A joint animations, "
        "B bytes' when it has any. Exit status 0 when the files were written, else 1.",
        "tavrik-import"};
    programs::importrun run;
    programs::modelrun model;
    std::string formats;
    // Lists the words from the format table for the help text. The separator goes in front of
    // every word but the first, as formats is empty only then.
    for (ds::texformat f : ds::allformats)
        formats += std::string(formats.empty() ? "" : ", ") + ds::formatword(f);
    // The one list holds either the images or the single glTF file; which it is gets settled after
    // the parse.
    app.add_option("INPUT", run.inputs,
                   "the PNG images, each 8 to 1024 pixels a side in powers of two (or any size "
                   "with --resize); or one glTF model (.glb, or .gltf with its files beside it)")
        ->required();
    app.add_option("-o,--output", run.output,
                   "the file to write, whole (never over an input); a model's joint animations go "
                   "beside it, named as it with .nsbca")
        ->type_name("OUT")
        ->required();
    CLI::Option* format =
        app.add_option("--format", run.format, "every texture in format F: one of " + formats)
            ->type_name("F")
            ->check(
                [](const std::string& word) {
                    // CLI11 takes an empty string from a check as acceptance and any other as the
                    // error to show.
                    return ds::parseformat(word) ? std::string() : "no format '" + word + "'";
                },
                "");
    CLI::Option* palette =
        app.add_option("--palette", run.palette,
                       "one palette of this name for every texture, all in one format; without it "
                       "each texture has its own, named as the texture")
            ->type_name("NAME");
    app.add_flag("--dither", run.dither,
                 "diffuse the error where colours are reduced (the palette formats and direct)");
    // This check is what lets both importers treat every word but 'fast' as best.
    app.add_option("--quality", run.quality,
                   "how hard the search for colours goes: fast or best (default)")
        ->type_name("Q")
        ->check(CLI::IsMember({"fast", "best"}));
    app.add_flag("--resize", run.resize,
                 "make an image of another size the nearest texture size (each side the nearest "
                 "power of two from 8 to 1024), and say so");
    // The flags say what to leave out, while modelrun says what to write, so they are held here
    // and inverted when copied.
    bool notextures = false, noanim = false;
    CLI::Option* notex = app.add_flag("--no-textures", notextures,
                                      "a model: no texture block (its materials still name their "
                                      "textures, for a texture file beside it)");
    CLI::Option* nonim = app.add_flag("--no-anim", noanim, "a model: no joint animation file");
    if (std::optional<int> status = programs::parsecommandline(app, argc, argv)) return *status;

    // Looks at every input, not just the first, so 'a.png b.glb' counts as a model run and is then
    // refused for having two inputs.
    const bool models = std::any_of(run.inputs.begin(), run.inputs.end(), gltfname);
    const programs::reporter say{"tavrik-import"};
    if (models) {
        if (run.inputs.size() != 1) {
            say.say("a glTF model is imported alone: give one .glb or .gltf file");
            return 1;
        }
        // count() tells whether the option stood on the command line, whatever value it was given.
        // modelrun has no field for either, so without this they would be dropped without a word.
        for (CLI::Option* o : {format, palette})
            if (o->count()) {
                say.say(o->get_name() + " is for PNG images: a model's textures take the "
                                        "formats its glTF file names, or the encoder's choice");
                return 1;
            }
        // --resize, --dither and --quality mean the same to both imports, so they are taken over
        // as parsed.
        model.input = run.inputs[0];
        model.output = run.output;
        model.textures = !notextures;
        model.anims = !noanim;
        model.resize = run.resize;
        model.dither = run.dither;
        model.quality = run.quality;
        return programs::importmodel(model);
    }
    // The reverse of the check above: importrun has no place for these two flags, so an image run
    // would otherwise ignore them silently.
    for (CLI::Option* o : {notex, nonim})
        if (o->count()) {
            say.say(o->get_name() + " is for a glTF model");
            return 1;
        }
    return programs::importtextures(run);
}
