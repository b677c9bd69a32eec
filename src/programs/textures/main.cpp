// tavrik-textures: writes the textures of a model file as PNG images.
#include <cstdio>

#include "programs/shared/cli.h"
#include "programs/shared/report.h"
#include "programs/textures/exporttextures.h"

namespace
{

// Printed to standard output for --help, with status 0, and to standard error for a wrong number
// of arguments, with status 1.
const char* const usagetext =
    "tavrik-textures: writes the textures of a DS model file as PNG images.\n"
    "usage:   tavrik-textures MODEL OUTDIR\n"
    "         tavrik-textures --help\n"
    "         tavrik-textures --version\n"
    "MODEL is read as tavrik reads it, with its companion texture file (.nsbtx or .btx) when\n"
    "it has no textures of its own. MODEL may be a member path (CONTAINER/MEMBER), whose\n"
    "companion is the texture file found for it as tavrik-view finds one.\n"
    "Every textured material's image, decoded and mirrored as\n"
    "tavrik uploads it, is written to OUTDIR (made when missing) as an RGBA PNG named\n"
    "m<model>_mat<material>_<texture name>.png, rows in the order of the texel data.\n"
    "One line is printed for each file written. Exit status 0 on success, 1 on any failure.\n";

} // namespace

int main(int argc, char** argv)
{
    using namespace tavrik::programs;
    CLI::App app{"", "tavrik-textures"};
    // A vector option accepts a varying number of names, so the exact count is checked by hand
    // after the switch.
    std::vector<std::string> args;
    app.add_option("MODEL", args);
    std::string error;
    // With no arguments at all the parser is not run. `args` then stays empty, and the count check
    // below prints the usage text.
    switch (argc < 2 ? parseresult::usage : readcommandline(app, argc, argv, error)) {
    case parseresult::help:
        std::fputs(usagetext, stdout);
        return 0;
    case parseresult::version:
        std::printf("%s\n", versionline("tavrik-textures").c_str());
        return 0;
    case parseresult::fail:
        reporter{"tavrik-textures"}.say(error);
        return 1;
    // Both go on to the count check, which alone decides between the usage text and the export.
    case parseresult::usage:
    case parseresult::run:
        break;
    }
    if (args.size() != 2) {
        std::fputs(usagetext, stderr);
        return 1;
    }
    return exporttextures(args[0], args[1]);
}
