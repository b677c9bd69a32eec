// tavrik-gltf: writes every model of DS model files as glTF 2.0.
#include "programs/gltf/gltfrun.h"
#include "programs/shared/cli.h"
#include "programs/shared/dsoptions.h"
#include "programs/shared/report.h"

// Builds the command line with CLI11, whose options write straight into one gltfrun and a few
// locals, and then works in two steps: planrun turns the positional arguments and the -o folder
// into inputs and outputs, and runall writes them and gives the exit status. A planning error ends
// the program before runall, with one line and status 1. The bound variables are filled in only by
// the parse and must outlive it, so they are locals of main declared before their options.
int main(int argc, char** argv)
{
    using namespace tavrik;
    CLI::App app{
        "tavrik-gltf: writes every model of a DS model file, as the DS draws it, into one glTF "
        "2.0 file: one scene per model with its node hierarchy, meshes, skin, materials and "
        "PNG textures, and the animations that play on it (material animations through "
        "KHR_animation_pointer, texture patterns through an atlas per material).\n"
        "  tavrik-gltf [options] MODEL [OUT]     OUT ends in .glb (binary, textures inside) or "
        ".gltf (JSON, with its .bin and .png files beside it); without OUT, MODEL's base name "
        "with .glb in the current folder\n"
        "  tavrik-gltf [options] INPUT... FOLDER one .glb per model file into an existing "
        "folder (or the folder of -o DIR, with every argument an input), with a progress line "
        "per file on standard error. An INPUT is a model file, a member path "
        "(CONTAINER/MEMBER), or a ROM image, archive or folder whose every model file is "
        "written, recursively, to FOLDER/TOP/PATH.glb\n"
        "A model without a texture block takes its textures from its companion file, the "
        "--textures files, the texture files named as inputs, or one beside it, whichever holds "
        "the most of its names. Prints 'PATH: M models, K meshes, J textures' per file written "
        "(with animations, then ', A animations'). Exit status 0 when every file was written, "
        "else 1.",
        "tavrik-gltf"};
    programs::gltfrun run;
    std::vector<std::string> args;
    // The range keeps out negative numbers and those past 1073741824. Whether the file has a model
    // N cannot be checked here, as no file has been read yet.
    app.add_option("--model", run.options.model, "export only model N of the file, from 0")
        ->type_name("N")
        ->check(CLI::Range(0, 1 << 30).description(""));
    // Both ends are allowed; zero and negative factors are refused, so a scale can neither flatten
    // a model nor mirror it.
    app.add_option("--scale", run.options.scale,
                   "multiply every position by F, from 1e-6 to 1e6 (default 1)")
        ->type_name("F")
        ->check(CLI::Range(1e-6f, 1e6f).description(""));
    programs::addrepeated(
        app, "--anim", run.models.anims, "FILE",
        "export the animations of animation file FILE (joint .nsbca, texture pattern "
        ".nsbtp, texture transform .nsbta, material colour .nsbma, visibility .nsbva) "
        "with every model they play on, those of one name as one glTF animation; repeat "
        "for more files. Without it, those of the animation files beside each model that "
        "name it");
    programs::addrepeated(app, "--textures", run.models.textures, "FILE",
                          "look for the textures of models without a texture block in texture file "
                          "FILE too; repeat for more files");
    // Nothing here makes --anim and --no-anim exclude each other, so both may be set when the run
    // is planned.
    app.add_flag("--no-anim", run.models.noanim, "export no animations found beside the models");
    app.add_flag("--verbose", run.models.verbose, programs::verbosehelp);
    std::string output;
    app.add_option("-o,--output", output,
                   "write the outputs into folder DIR, made when missing; every argument is "
                   "an input. A DIR ending in .glb or .gltf that is no folder names the one "
                   "input's output file instead")
        ->type_name("DIR");
    // The range starts at 1, so a count of zero cannot be asked for; without the option the field
    // keeps its own default.
    app.add_option("--jobs", run.models.jobs, "export N models at once (default: one per core)")
        ->type_name("N")
        ->check(CLI::Range(1, 1024).description(""));
    // The starting word is what readalphazero gets when --alpha0 is not given. IsMember lets
    // through just the two words listed, so no third one reaches it.
    std::string alpha0 = "hidden";
    app.add_option("--alpha0", alpha0,
                   "what is written of a material at alpha 0: 'hidden', blended with alpha 0 so "
                   "that it shows nothing, as the games draw such materials (the default), or "
                   "'wire', its polygons' edges as line primitives, opaque, the hardware's own "
                   "rule (one that a colour animation takes above alpha 0 keeps its triangles)")
        ->type_name("WHAT")
        ->check(CLI::IsMember({"hidden", "wire"}));
    // One list takes every positional argument, because whether the last is an input, OUT or
    // FOLDER depends on -o and on what exists on disk; planrun sorts that out.
    app.add_option("MODEL", args, "the model files, then OUT or FOLDER");
    // A value ends the program with that exit status; without one the options are set and the run
    // goes on.
    if (std::optional<int> status = programs::parsecommandline(app, argc, argv)) return *status;
    programs::readalphazero(alpha0, run.options.alpha0);
    std::string error;
    if (!programs::planrun(args, output, run, error)) {
        programs::reporter{"tavrik-gltf"}.say(error);
        return 1;
    }
    return programs::runall(run);
}
