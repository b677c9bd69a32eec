// tavrik-view: a window that shows the models of model files as the DS draws them, playing
// their animations; Page Up and Page Down step through the files.
#include <filesystem>

#include "ds/anim/animfiles.h"
#include "ds/scene/messages.h"
#include "files/neighbours.h"
#include "gl/ds/play.h"
#include "programs/shared/batchinputs.h"
#include "programs/shared/cli.h"
#include "programs/shared/dsoptions.h"
#include "programs/shared/givenfiles.h"
#include "programs/shared/kindlines.h"
#include "programs/shared/loadinput.h"
#include "programs/shared/report.h"
#include "programs/view/display.h"
#include "programs/view/viewwindow.h"

namespace
{

using namespace tavrik;

// What the arguments give: the model files to show in turn (by path, opened again when shown, so
// that a long list holds neither open files nor decompressed containers), the animation files
// to play on them and the texture files to look in.
struct viewinputs {
    std::vector<programs::batchinput> models; // their paths and why they cannot be read
    std::vector<programs::panelfile> list;    // the same files, with their models' names
    programs::sortedinputs given;             // the animation files, and those that are none
    programs::modelsearch search;
    core::diagnostics empty; // for each argument that gives no model file
    bool verbose = false;    // a line per damaged member, not one per damaged container
};

// A model file, member path, ROM image, archive or folder, opened already (a folder: none):
// every model file it gives joins the list.
void addmodels(const std::string& arg, const std::optional<core::result<files::resolved>>& r,
               viewinputs& in)
{
    files::modelnamecache names;
    const programs::lookedin l = programs::forinput(
        arg, r,
        [&](programs::batchinput b) {
            // the part below the argument makes the panel's tree
            const bool below = b.path.size() > arg.size() && b.path.starts_with(arg);
            programs::panelfile f{
                b.path, {}, below ? arg.size() : std::string::npos, b.r.in != nullptr};
            if (!b.error && b.r.file.what == files::kind::model)
                f.models = files::modelnames(b.r.file, names).models;
            in.list.push_back(std::move(f));
            in.models.push_back({b.path, {}, "", false, b.error});
        },
        [&](files::neighbour n) { in.search.textures.push_back(std::move(n)); },
        [&](const core::diagnostic& d) { in.empty.push_back(d); }, in.verbose);
    if (std::optional<core::diagnostic> none = programs::nomodels(arg, l))
        in.empty.push_back(std::move(*none));
}

// The first argument is a model file, a member path, or a ROM image, archive or folder of them;
// each later one is one of those, a texture file, or else an animation file.
void sortinputs(const std::vector<std::string>& args, viewinputs& in)
{
    if (args.empty()) return;
    std::optional<core::result<files::resolved>> first = programs::openargument(args[0]);
    if (first && *first)
        if (const std::string why = programs::notamodel((*first)->file.what, false); !why.empty())
            return in.empty.push_back({core::severity::error, args[0], {}, why});
    addmodels(args[0], first, in);
    in.given = programs::sortinputs({args.begin() + 1, args.end()}, true, in.search);
    for (auto& [arg, r] : in.given.models)
        addmodels(arg,
                  r ? std::optional<core::result<files::resolved>>(std::move(*r)) : std::nullopt,
                  in);
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"tavrik-view: shows the models of DS model files as the DS draws them, in a "
                 "window: the first model of the first file, framed from the front and above. "
                 "Home and End step through the models of a file, Page Up and Page Down through "
                 "the files. A panel at the left lists the files, the model's parts and "
                 "animations, and the switches; Tab hides and shows it. The keys and the mouse "
                 "are listed on standard output when the "
                 "window opens. Damaged models show what was built before the damage, with one "
                 "line on standard error each. Every file may be a member path "
                 "(CONTAINER/MEMBER), and a ROM image, archive or folder gives every model file "
                 "in it. A model without a texture block takes its textures from its companion "
                 "file, the --textures files, the texture files given, or one beside it, "
                 "whichever holds the most of its names. The animations of the animation files "
                 "given that apply to the model play at 30 frames a second; with none given, "
                 "those of the animation files beside the model file that name one of its "
                 "models.",
                 "tavrik-view"};
    bool oneframe = false, noanim = false, nopanel = false;
    std::vector<std::string> args, textures, hide;
    std::string fit = "all";
    std::vector<std::string> lights;
    std::string alpha0 = "hidden";
    app.add_flag("--one-frame", oneframe,
                 "draw the first frame, then close the window and end (for scripts and tests)");
    app.add_flag("--no-anim", noanim, "play no animations found beside the model files");
    bool verbose = false;
    app.add_flag("--verbose", verbose, programs::verbosehelp);
    app.add_flag("--no-panel", nopanel,
                 "start without the panel, in a 512 x 512 window (Tab shows the panel)");
    programs::addrepeated(app, "--textures", textures, "FILE",
                          "look for the textures of models without a texture block in texture file "
                          "FILE too; repeat for more files");
    programs::addrepeated(app, "--hide", hide, "NAME",
                          "leave out the polygons of the node or material NAME (its name's bytes "
                          "exactly) in every model shown that has one, and frame what is left; "
                          "repeat for more names. A name that no model shown has gets a warning "
                          "line");
    app.add_option("--fit", fit,
                   "what the camera frames: 'all', the box swept over every frame of the joint "
                   "animation shown and the others that play, so that nothing leaves the picture "
                   "(the default), or 'rest', the model at rest")
        ->type_name("WHAT")
        ->check(CLI::IsMember({"rest", "all"}));
    programs::addrepeated(
        app, "--light", lights, "N:X,Y,Z:R,G,B",
        "light N (0 to 3) of the DS shines in direction X,Y,Z (view space: the "
        "camera looks along negative Z) with colour R,G,B (each 0 to 31), as a game sets "
        "it; repeat for more lights. Lights not given shine from the camera "
        "(0,0,-1) at 20,20,20, which keeps a material's own colour");
    app.add_option("--alpha0", alpha0,
                   "what is drawn of a material at alpha 0: 'hidden', nothing, as the games draw "
                   "them (the default), or 'wire', its polygons' edges, the hardware's own rule")
        ->type_name("WHAT")
        ->check(CLI::IsMember({"hidden", "wire"}));
    app.add_option("MODEL", args,
                   "model files, member paths, ROM images, archives or folders to show, texture "
                   "files to look in, and animation files (joint, texture pattern, texture "
                   "transform, material colour, visibility) to play")
        ->required();
    if (std::optional<int> status = programs::parsecommandline(app, argc, argv)) return *status;

    const programs::reporter r{"tavrik-view"};
    for (const std::string& name : hide)
        if (name.empty()) {
            r.say("--hide needs a node or material name");
            return 1;
        }
    gl::drawsettings settings;
    programs::readalphazero(alpha0, settings.alpha0);
    for (const std::string& l : lights)
        if (!programs::readlight(l, settings.lights)) {
            r.say("--light needs " + std::string(programs::lightexpects) + ", not '" + l + "'");
            return 1;
        }
    viewinputs in;
    in.verbose = verbose;
    core::diagnostics unread;
    programs::readtextures(textures, in.search, unread);
    r.report(unread);
    sortinputs(args, in);
    r.report(in.empty);
    // an animation file that cannot be played leaves the model to show without it
    const std::vector<ds::animfile>& given = in.given.anims;
    const bool animsgiven = !given.empty() || !in.given.errors.empty();
    in.search.anims = !animsgiven && !noanim;

    bool first = true; // the first file's load says what the given animation files met
    std::vector<char> found(hide.size()); // per --hide name: some model of the files shown has it
    // one line for each --hide name that no model of the files shown has
    const auto saynothidden = [&] {
        for (std::size_t i = 0; i < hide.size(); ++i)
            if (!found[i])
                r.report({core::severity::warning,
                          {},
                          {},
                          "--hide '" + hide[i] +
                              "': no model shown has a node or material of that name"});
    };
    const programs::viewloader load = [&](std::size_t k) -> std::optional<programs::viewfile> {
        const programs::batchinput& b = in.models[k];
        core::result<files::resolved> f =
            b.error ? core::result<files::resolved>(*b.error) : programs::openinput(b.path);
        core::result<programs::loadedmodel> l = f ? programs::loadmodel(*f, in.search) : f.error();
        if (l)
            if (const std::string why = ds::nothingtodraw(l->s); !why.empty())
                l = core::failure(why);
        if (!l) {
            r.report(core::about(b.path, l.error()));
            return std::nullopt;
        }
        r.report(ds::notes(l->s, b.path, "drawn"));
        if (first) {
            r.report(in.given.errors);
            for (const ds::animfile& f : given)
                r.report(ds::skipnotes(f));
            first = false;
        }
        r.report(l->notes);
        for (std::size_t i = 0; i < hide.size(); ++i)
            for (const ds::scenemodel& m : l->s.models)
                found[i] = found[i] || gl::hasname(m, hide[i]);
        programs::viewfile v{
            std::move(l->s), animsgiven ? given : std::move(l->anims), {}, b.path, l->texturesfrom};
        std::vector<std::string> warnings;
        // the animations point into the files, which keep their place when moved; those of
        // other names fit only the files given, shown on one file of one model
        const bool byfit = ds::bindsbyfit(v.s, animsgiven, in.models.size() == 1);
        v.anims = ds::bindall(v.s, v.files, byfit, warnings);
        for (const std::string& w : warnings)
            r.report({core::severity::warning, b.path, {}, w});
        return v;
    };
    const gl::fit framing = fit == "all" ? gl::fit::all : gl::fit::rest;
    for (std::size_t k = 0; k < in.models.size(); ++k)
        if (std::optional<programs::viewfile> v = load(k)) {
            // checked here, so that what is wrong with the files is said first
            programs::heldisplay held;
            if (std::optional<std::string> why = programs::holddisplay(held)) {
                r.say(*why);
                return 1;
            }
            // with one file its models are all there is; with several, the files shown count
            const bool one = in.models.size() == 1;
            if (one) saynothidden();
            const int status = programs::runviewwindow(std::move(*v), k, in.list, load, oneframe,
                                                       !nopanel, {hide, framing, settings});
            if (!one) saynothidden();
            return status;
        }
    return 1;
}
