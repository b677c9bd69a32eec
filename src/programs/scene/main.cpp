// tavrik-scene: prints every model of a model file as the DS draws it.
#include <cstdio>

#include "core/printable.h"
#include "ds/scene/animate.h"
#include "ds/scene/loadscene.h"
#include "ds/scene/messages.h"
#include "programs/scene/printanims.h"
#include "programs/scene/printjson.h"
#include "programs/scene/printscene.h"
#include "programs/shared/cli.h"

int main(int argc, char** argv)
{
    using namespace tavrik;
    CLI::App app{"Prints every model of a DS model file as the DS draws it: its nodes, materials "
                 "and polygons, and the vertex, triangle and quad counts and box of the drawn "
                 "geometry beside the ones its header records. Exit status 0 when every model "
                 "was built, else 1.",
                 "tavrik-scene"};
    bool vertices = false, json = false;
    std::string file;
    std::vector<std::string> animations;
    app.add_flag("--vertices", vertices,
                 "also print 'v X Y Z' for every drawn vertex, in model space");
    app.add_flag("--json", json,
                 "print what the lines say as one JSON document instead, for scripts");
    app.add_option("MODEL", file, "the model file")->required();
    app.add_option("ANIMATION", animations,
                   "animation files (joint, texture pattern, texture transform, material colour) "
                   "to list with the models they play on");
    if (std::optional<int> status = programs::parsecommandline(app, argc, argv)) return *status;

    std::string error;
    std::optional<ds::scene> s = ds::loadscenefile(file, error);
    if (!s) {
        std::fprintf(stderr, "tavrik-scene: %s: %s\n", file.c_str(),
                     core::printable(error).c_str());
        return 1;
    }
    if (!json)
        for (const ds::scenemodel& m : s->models)
            programs::printmodel(stdout, *s, m, vertices);
    std::vector<std::string> errors, warnings;
    const std::vector<ds::animfile> anims = ds::readanimfiles(animations, errors, warnings);
    if (json)
        programs::printjson(stdout, *s, anims, vertices);
    else if (!animations.empty())
        programs::printanims(stdout, *s, anims);
    for (const ds::scenemodel& m : s->models)
        bindanims(*s, m, anims, warnings);
    std::fflush(stdout);
    int status = errors.empty() ? 0 : 1;
    for (const std::string& line : errors)
        std::fprintf(stderr, "tavrik-scene: %s\n", core::printable(line).c_str());
    for (const std::string& line : warnings)
        std::fprintf(stderr, "tavrik-scene: %s\n", core::printable(line).c_str());
    for (const std::string& w : s->warnings)
        std::fprintf(stderr, "tavrik-scene: %s: %s\n", file.c_str(), core::printable(w).c_str());
    for (const std::string& f : s->failures) {
        std::fprintf(stderr, "tavrik-scene: %s: %s\n", file.c_str(), core::printable(f).c_str());
        status = 1;
    }
    for (const ds::scenemodel& m : s->models)
        if (m.damaged) {
            std::fprintf(stderr, "tavrik-scene: %s: %s\n", file.c_str(), damageline(m).c_str());
            status = 1;
        }
    return status;
}
