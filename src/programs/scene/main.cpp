// tavrik-scene: prints every model of a model file as the DS draws it.
#include <cstdio>

#include "ds/anim/animfiles.h"
#include "ds/scene/animate.h"
#include "ds/scene/messages.h"
#include "ds/scene/visible.h"
#include "programs/scene/printanims.h"
#include "programs/scene/printjson.h"
#include "programs/scene/printscene.h"
#include "programs/shared/cli.h"
#include "programs/shared/givenfiles.h"
#include "programs/shared/loadinput.h"
#include "programs/shared/report.h"

int main(int argc, char** argv)
{
    using namespace tavrik;
    CLI::App app{"Prints every model of a DS model file as the DS draws it: its nodes, materials "
                 "and polygons, and the vertex, triangle and quad counts and box of the drawn "
                 "geometry beside the ones its header records. MODEL and every FILE may be a "
                 "member path (CONTAINER/MEMBER). A model without a texture block takes its "
                 "textures from its companion file, the --textures files, the texture files "
                 "among the FILEs, or one beside it, whichever holds the most of its names. "
                 "Exit status 0 when every model was built, else 1.",
                 "tavrik-scene"};
    bool vertices = false, json = false;
    std::string file;
    std::vector<std::string> others, textures;
    app.add_flag("--vertices", vertices,
                 "also print 'v X Y Z' for every drawn vertex, in model space");
    app.add_flag("--json", json,
                 "print what the lines say as one JSON document instead, for scripts");
    programs::addrepeated(
        app, "--textures", textures, "FILE",
        "look for the textures of a model without a texture block in texture file "
        "FILE too; repeat for more files");
    app.add_option("MODEL", file, "the model file")->required();
    app.add_option("FILE", others,
                   "animation files (joint, texture pattern, texture transform, material "
                   "colour, visibility) to list with the models they play on, and texture files "
                   "to look in");
    if (std::optional<int> status = programs::parsecommandline(app, argc, argv)) return *status;

    const programs::reporter r{"tavrik-scene"};
    programs::modelsearch search;
    core::diagnostics notes;
    programs::readtextures(textures, search, notes);
    programs::sortedinputs given = programs::sortinputs(others, false, search);
    core::result<files::resolved> in = programs::openinput(file);
    core::result<programs::loadedmodel> l = in ? programs::loadmodel(*in, search) : in.error();
    if (!l) {
        r.report(notes);
        r.report(core::about(file, l.error()));
        return 1;
    }
    ds::scene& s = l->s;
    if (!json)
        for (const ds::scenemodel& m : s.models)
            programs::printmodel(stdout, s, m, vertices, l->texturesfrom);
    notes.insert(notes.end(), given.errors.begin(), given.errors.end());
    const std::vector<ds::animfile>& anims = given.anims;
    // tavrik-scene lists one model file: animations of other names fit a file of one model
    const bool byfit = ds::bindsbyfit(s, true, true);
    if (json)
        programs::printjson(stdout, s, anims, vertices, l->texturesfrom, byfit);
    else if (!anims.empty() || !given.errors.empty()) // some FILE was no texture file
        programs::printanims(stdout, s, anims, byfit);
    for (const ds::animfile& f : anims) {
        const std::vector<core::diagnostic> skipped = ds::skipnotes(f);
        notes.insert(notes.end(), skipped.begin(), skipped.end());
    }
    std::vector<std::string> unbound;
    ds::bindall(s, anims, byfit, unbound, -1, false);
    for (const std::string& w : unbound) // tavrik-scene's lines for these name no file
        notes.push_back({core::severity::warning, "", {}, w});
    notes.insert(notes.end(), l->notes.begin(), l->notes.end());
    const std::vector<core::diagnostic> built = ds::notes(s, file, "listed");
    notes.insert(notes.end(), built.begin(), built.end());
    for (const ds::scenemodel& m : s.models)
        if (std::string line = ds::invisibleline(m, ds::alphazero::hidden); !line.empty())
            notes.push_back({core::severity::warning, file, {}, line});
    std::fflush(stdout);
    r.report(notes);
    bool damaged = false;
    for (const ds::scenemodel& m : s.models)
        damaged = damaged || m.damaged;
    return core::failed(notes) || damaged ? 1 : 0;
}
