// tavrik-gltf: writes every model of DS model files as glTF 2.0.
#include <cstdio>

#include "programs/gltf/gltfrun.h"
#include "programs/shared/cli.h"

int main(int argc, char** argv)
{
    using namespace tavrik;
    CLI::App app{
        "tavrik-gltf: writes every model of a DS model file, as the DS draws it, into one glTF "
        "2.0 file: one scene per model with its node hierarchy, meshes, skin, materials and "
        "PNG textures, and the joint animations of the --anim files that play on it.\n"
        "  tavrik-gltf [options] MODEL [OUT]     OUT ends in .glb (binary, textures inside) or "
        ".gltf (JSON, with its .bin and .png files beside it); without OUT, MODEL's base name "
        "with .glb in the current folder\n"
        "  tavrik-gltf [options] MODEL... FOLDER one NAME.glb per model file into an existing "
        "folder, with a progress line per file on standard error\n"
        "Prints 'PATH: M models, K meshes, J textures' per file written (with --anim, then ', A "
        "animations'). Exit status 0 when every file was written, else 1.",
        "tavrik-gltf"};
    programs::gltfrun run;
    std::vector<std::string> args;
    app.add_option("--model", run.options.model, "export only model N of the file, from 0")
        ->type_name("N")
        ->check(CLI::Range(0, 1 << 30).description(""));
    app.add_option("--scale", run.options.scale,
                   "multiply every position by F, from 1e-6 to 1e6 (default 1)")
        ->type_name("F")
        ->check(CLI::Range(1e-6f, 1e6f).description(""));
    app.add_option("--anim", run.anims,
                   "export the joint animations of animation file FILE (.nsbca) with every model "
                   "they play on, one glTF animation each; repeat for more files. Texture pattern, "
                   "texture transform and material colour animations are not exported")
        ->type_name("FILE")
        ->allow_extra_args(false);
    app.add_option("MODEL", args, "the model files, then OUT or FOLDER");
    if (std::optional<int> status = programs::parsecommandline(app, argc, argv)) return *status;
    std::string error;
    if (!programs::planrun(args, run, error)) {
        std::fprintf(stderr, "tavrik-gltf: %s\n", error.c_str());
        return 1;
    }
    return programs::runall(run);
}
