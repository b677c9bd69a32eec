// tavrik-view: a window that shows the models of a model file as the DS draws them, playing
// their animations.
#include "ds/anim/animfiles.h"
#include "ds/scene/loadscene.h"
#include "ds/scene/messages.h"
#include "gl/ds/play.h"
#include "programs/shared/cli.h"
#include "programs/shared/report.h"
#include "programs/view/viewwindow.h"

int main(int argc, char** argv)
{
    using namespace tavrik;
    CLI::App app{"tavrik-view: shows the models of a DS model file as the DS draws them, in a "
                 "window: the first model, framed from the front and above. The keys and the "
                 "mouse are listed on standard output when the window opens. Damaged models "
                 "show what was built before the damage, with one line on standard error each. "
                 "The animations of the files given that apply to the model play at 30 frames "
                 "a second; with no file given, those of the animation files beside the model "
                 "file that name one of its models.",
                 "tavrik-view"};
    bool oneframe = false;
    std::string file;
    std::vector<std::string> animations;
    app.add_flag("--one-frame", oneframe,
                 "draw the first frame, then close the window and end (for scripts and tests)");
    app.add_option("MODEL", file, "the model file")->required();
    app.add_option("ANIMATION", animations,
                   "animation files (joint, texture pattern, texture transform, material colour) "
                   "to play");
    if (std::optional<int> status = programs::parsecommandline(app, argc, argv)) return *status;

    const programs::reporter r{"tavrik-view"};
    std::string error;
    std::optional<ds::scene> s = ds::loadscenefile(file, error);
    if (!s) {
        r.report({core::severity::error, file, {}, error});
        return 1;
    }
    if (std::string nothing = ds::nothingtodraw(*s); !nothing.empty()) {
        r.report({core::severity::error, file, {}, nothing});
        return 1;
    }
    r.report(ds::notes(*s, file));
    if (animations.empty()) {
        std::vector<std::string> names;
        for (const ds::scenemodel& m : s->models)
            names.push_back(m.name);
        animations = ds::findanimfiles(file, names);
    }
    // an animation file that cannot be played leaves the model to show without it
    std::vector<core::diagnostic> errors;
    std::vector<ds::animfile> files = ds::readanimfiles(animations, errors);
    r.report(errors);
    for (const ds::animfile& f : files)
        r.report(ds::skipnotes(f));
    std::vector<std::string> warnings;
    std::vector<ds::modelanims> anims = gl::bindall(*s, files, warnings);
    for (const std::string& w : warnings)
        r.report({core::severity::warning, file, {}, w});
    // the animations point into the files, which keep their place when moved
    programs::viewfile shown{std::move(*s), std::move(files), std::move(anims), file, ""};
    return programs::runviewwindow(std::move(shown), 0, 1, {}, oneframe);
}
