// tavrik-import: writes PNG images as a DS texture file.
#include "ds/import/texformat.h"
#include "programs/import/importtextures.h"
#include "programs/shared/cli.h"

int main(int argc, char** argv)
{
    using namespace tavrik;
    CLI::App app{
        "tavrik-import: writes PNG images as a DS texture file (BTX0), one texture per image "
        "named after its file (at most 16 bytes), with the palettes they need.\n"
        "  tavrik-import [options] IMAGE.png... -o OUT.nsbtx\n"
        "Without --format each image takes the palette format that holds its colours and alpha "
        "exactly in the fewest bytes, else 4x4 or direct colour when one holds it exactly, else "
        "4x4 when it has no translucent pixel, else a3i5 or a5i3, whichever shows it nearer. "
        "Prints 'PATH: texture 'NAME' WxH FORMAT, exact' per image (PSNR X dB "
        "in place of exact where the format could not hold it exactly), then 'OUT: N textures, "
        "P palettes, B bytes'. Exit status 0 when the file was written, else 1.",
        "tavrik-import"};
    programs::importrun run;
    std::string formats;
    for (ds::texformat f : ds::allformats)
        formats += std::string(formats.empty() ? "" : ", ") + ds::formatword(f);
    app.add_option("IMAGE", run.inputs,
                   "the PNG images, each 8 to 1024 pixels a side in powers "
                   "of two (or any size with --resize)")
        ->required();
    app.add_option("-o,--output", run.output,
                   "the texture file to write, whole (never over one of the images)")
        ->type_name("OUT")
        ->required();
    app.add_option("--format", run.format, "every texture in format F: one of " + formats)
        ->type_name("F")
        ->check(
            [](const std::string& word) {
                return ds::parseformat(word) ? std::string() : "no format '" + word + "'";
            },
            "");
    app.add_option("--palette", run.palette,
                   "one palette of this name for every texture, all in one format; without it "
                   "each texture has its own, named as the texture")
        ->type_name("NAME");
    app.add_flag("--dither", run.dither,
                 "diffuse the error where colours are reduced (the palette formats and direct)");
    app.add_option("--quality", run.quality,
                   "how hard the search for colours goes: fast or best (default)")
        ->type_name("Q")
        ->check(CLI::IsMember({"fast", "best"}));
    app.add_flag("--resize", run.resize,
                 "make an image of another size the nearest texture size (each side the nearest "
                 "power of two from 8 to 1024), and say so");
    if (std::optional<int> status = programs::parsecommandline(app, argc, argv)) return *status;
    return programs::importtextures(run);
}
