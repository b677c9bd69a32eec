// tavrik-scene: prints every model of a model file as the DS draws it.
#include <cstdio>

#include "ds/anim/animfiles.h"
#include "ds/scene/animate.h"
#include "ds/scene/loadscene.h"
#include "ds/scene/messages.h"
#include "programs/scene/printanims.h"
#include "programs/scene/printjson.h"
#include "programs/scene/printscene.h"
#include "programs/shared/cli.h"
#include "programs/shared/report.h"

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

    const programs::reporter r{"tavrik-scene"};
    std::string error;
    std::optional<ds::scene> s = ds::loadscenefile(file, error);
    if (!s) {
        r.report({core::severity::error, file, {}, error});
        return 1;
    }
    if (!json)
        for (const ds::scenemodel& m : s->models)
            programs::printmodel(stdout, *s, m, vertices);
    std::vector<core::diagnostic> notes;
    const std::vector<ds::animfile> anims = ds::readanimfiles(animations, notes);
    if (json)
        programs::printjson(stdout, *s, anims, vertices);
    else if (!animations.empty())
        programs::printanims(stdout, *s, anims);
    for (const ds::animfile& f : anims) {
        const std::vector<core::diagnostic> skipped = ds::skipnotes(f);
        notes.insert(notes.end(), skipped.begin(), skipped.end());
    }
    std::vector<std::string> unbound;
    for (const ds::scenemodel& m : s->models)
        bindanims(*s, m, anims, unbound);
    for (const std::string& w : unbound) // tavrik-scene's lines for these name no file
        notes.push_back({core::severity::warning, "", {}, w});
    const std::vector<core::diagnostic> built = ds::notes(*s, file);
    notes.insert(notes.end(), built.begin(), built.end());
    std::fflush(stdout);
    r.report(notes);
    bool damaged = false;
    for (const ds::scenemodel& m : s->models)
        damaged = damaged || m.damaged;
    return core::failed(notes) || damaged ? 1 : 0;
}
