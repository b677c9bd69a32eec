// tavrik-scene: prints every model of a model file as the DS draws it.
#include <cstdio>

#include "core/printable.h"

#include "ds/anim/animfiles.h"
#include "ds/scene/animate.h"
#include "ds/scene/messages.h"
#include "ds/scene/visible.h"
#include "programs/scene/printanims.h"
#include "programs/scene/printjson.h"
#include "programs/scene/printscene.h"
#include "programs/shared/batchinputs.h"
#include "programs/shared/cli.h"
#include "programs/shared/givenfiles.h"
#include "programs/shared/kindlines.h"
#include "programs/shared/loadinput.h"
#include "programs/shared/report.h"

// Lists the models of the arguments on standard output and gathers messages for one report at the
// end. Texture files are read first, MODEL is opened and the other FILEs are sorted into models,
// animations and textures; then `add` turns each model argument into entries of `models`. Each
// entry is loaded, printed as text or kept as JSON, and bound to the animations for its warnings.
// `search` is shared throughout: it must hold the textures found before the first model loads. One
// model that fails to load does not stop the others, but it makes the exit status 1.
int main(int argc, char** argv)
{
    using namespace tavrik;
    CLI::App app{"Prints every model of DS model files as the DS draws it: its nodes, materials "
                 "and polygons, and the vertex, triangle and quad counts and box of the drawn "
                 "geometry beside the ones its header records. MODEL and every FILE may be a "
                 "member path (CONTAINER/MEMBER); a ROM image, archive or folder gives every "
                 "model file in it. With several model files, each listing starts with 'file "
                 "PATH' (with --json, {\"files\": [{\"path\": ..., ...}]}). A model without a "
                 "texture block takes its textures from its companion file, the --textures "
                 "files, the texture files among the FILEs, or one beside it, whichever holds "
                 "the most of its names. Exit status 0 when every model was built, else 1.",
                 "tavrik-scene"};
    bool vertices = false, json = false, verbose = false;
    std::string file;
    std::vector<std::string> others, textures;
    app.add_flag("--vertices", vertices,
                 "also print 'v X Y Z' for every drawn vertex, in model space");
    app.add_flag("--verbose", verbose, programs::verbosehelp);
    app.add_flag("--json", json,
                 "print what the lines say as one JSON document instead, for scripts");
    programs::addrepeated(
        app, "--textures", textures, "FILE",
        "look for the textures of a model without a texture block in texture file "
        "FILE too; repeat for more files");
    app.add_option("MODEL", file, "a model file, ROM image, archive or folder")->required();
    app.add_option("FILE", others,
                   "more model files, ROM images, archives or folders to list, animation files "
                   "(joint, texture pattern, texture transform, material colour, visibility) to "
                   "list with the models they play on, and texture files to look in");
    if (std::optional<int> status = programs::parsecommandline(app, argc, argv)) return *status;

    const programs::reporter r{"tavrik-scene"};
    programs::modelsearch search;
    core::diagnostics notes;
    programs::readtextures(textures, search, notes);
    // Both the optional and the result in it are tested before use. An argument that gave no file
    // is not reported here but passed on to `add`, while a file of a kind that holds no models
    // ends the run at once.
    std::optional<core::result<files::resolved>> first = programs::openargument(file);
    if (first && *first)
        if (const std::string why = programs::notamodel((*first)->file.what, false); !why.empty()) {
            r.report({core::severity::error, file, {}, why});
            return 1;
        }
    programs::sortedinputs given = programs::sortinputs(others, true, search);
    // the model files to list: the first argument's, then those of the later model files, ROM
    // images, archives and folders; each listing is headed by its path when there are several or
    // they come from inside a folder or container
    std::vector<programs::batchinput> models;
    // Kept apart from `notes` so that messages about the models follow those about texture and
    // animation files, whichever came up first.
    core::diagnostics lines; // in the order of the model files
    bool headed = false;
    // Used for MODEL and the later model arguments alike, so both follow the same rules. Textures
    // met on the way join `search`, which is why every argument goes through here before the
    // loading loop starts.
    const auto add = [&](const std::string& arg,
                         const std::optional<core::result<files::resolved>>& in) {
        const programs::lookedin l = programs::forinput(
            arg, in, [&](programs::batchinput b) { models.push_back(std::move(b)); },
            [&](files::neighbour n) { search.textures.push_back(std::move(n)); },
            [&](const core::diagnostic& d) { lines.push_back(d); }, verbose);
        // Once set it stays set: a folder among the arguments gives headings to the plain files as
        // well, even if the folder holds a single model file.
        headed = headed || !l.one;
        if (std::optional<core::diagnostic> none = programs::nomodels(arg, l))
            lines.push_back(*none);
    };
    add(file, first);
    // The result is moved out of `given.models`, whose entries are not used again; an entry
    // without one goes on as an empty optional, as `first` may.
    for (auto& [arg, in] : given.models)
        add(arg, in ? std::optional<core::result<files::resolved>>(std::move(*in)) : std::nullopt);
    // Two plain files each count as one input and leave `headed` false until here.
    headed = headed || models.size() > 1;

    notes.insert(notes.end(), given.errors.begin(), given.errors.end());
    const std::vector<ds::animfile>& anims = given.anims;
    for (const ds::animfile& f : anims) {
        const std::vector<core::diagnostic> skipped = ds::skipnotes(f);
        notes.insert(notes.end(), skipped.begin(), skipped.end());
    }
    nlohmann::ordered_json listings = nlohmann::ordered_json::array();
    bool failed = false;
    for (programs::batchinput& b : models) {
        // An entry may already carry an error from the search; it then takes the place of the
        // load, so both kinds of failure end in the branch below.
        core::result<programs::loadedmodel> l = b.error
                                                    ? core::result<programs::loadedmodel>(*b.error)
                                                    : programs::loadmodel(b.r, search);
        if (!l) {
            lines.push_back(core::about(b.path, l.error()));
            failed = true;
            continue;
        }
        ds::scene& s = l->s;
        // animations of other names fit a file of one model when it is the only one listed
        const bool byfit = ds::bindsbyfit(s, true, models.size() == 1);
        if (json) {
            nlohmann::ordered_json doc =
                programs::scenejson(s, anims, vertices, l->texturesfrom, byfit);
            // The document is built anew because ordered_json keeps the order of insertion, and
            // "path" is to come first.
            if (headed)
                doc = {
                    {"path", b.path}, {"models", doc["models"]}, {"animations", doc["animations"]}};
            listings.push_back(std::move(doc));
        } else {
            if (headed) std::printf("file %s\n", core::printable(b.path).c_str());
            for (const ds::scenemodel& m : s.models)
                programs::printmodel(stdout, s, m, vertices, l->texturesfrom);
            if (!anims.empty() || !given.errors.empty()) // some FILE was no texture file
                programs::printanims(stdout, s, anims, byfit);
        }
        std::vector<std::string> unbound;
        // Run for the messages it leaves in `unbound`; the listing above is already printed and
        // found its matches by itself.
        ds::bindall(s, anims, byfit, unbound, -1, false);
        for (const std::string& w : unbound) // with one file listed, these name none
            lines.push_back({core::severity::warning, headed ? b.path : "", {}, w});
        lines.insert(lines.end(), l->notes.begin(), l->notes.end());
        const std::vector<core::diagnostic> built = ds::notes(s, b.path, "listed");
        lines.insert(lines.end(), built.begin(), built.end());
        for (const ds::scenemodel& m : s.models) {
            if (std::string line = ds::invisibleline(m, ds::alphazero::hidden); !line.empty())
                lines.push_back({core::severity::warning, b.path, {}, line});
            // A damaged model is listed like the others, yet makes the exit status 1.
            failed = failed || m.damaged;
        }
    }
    // The form follows `headed`, not the number of listings: of three files with one unreadable,
    // the two left still come under "files". Without headings there is at most one model file, so
    // listings[0] leaves nothing out. When nothing loaded, no document is printed.
    if (json && !listings.empty())
        programs::printjson(stdout,
                            headed ? nlohmann::ordered_json{{"files", listings}} : listings[0]);
    // Pushes the buffered listing out before the messages are reported.
    std::fflush(stdout);
    notes.insert(notes.end(), lines.begin(), lines.end());
    r.report(notes);
    // An empty `models` counts as failure even when no message says so.
    return core::failed(notes) || failed || models.empty() ? 1 : 0;
}
