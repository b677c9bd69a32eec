// tavrik-view: a window that shows the models of a model file as the DS draws them.
#include <cstdio>

#include <CLI/CLI.hpp>

#include "dsdraw/messages.h"
#include "programs/viewwindow.h"
#include "scene/loadscene.h"

// Loads one model file, refuses it when it has nothing to draw, prints what was wrong with it and
// hands the scene to the window, whose return value becomes the exit status. Warnings, failed
// models and damage do not stop the run. Loading comes before the window, so a file that cannot be
// shown ends with status 1 and no window.
int main(int argc, char** argv)
{
    CLI::App app{"tavrik-view: shows the models of a DS model file as the DS draws them, in a "
                 "window: the first model, framed from the front and above. The keys and the "
                 "mouse are listed on standard output when the window opens. Damaged models "
                 "show what was built before the damage, with one line on standard error each."};
    bool oneframe = false;
    std::string file;
    app.add_flag("--one-frame", oneframe,
                 "draw the first frame, then close the window and end (for scripts and tests)");
    app.add_option("MODEL", file, "the model file")->required();
    // The macro returns from main itself, for --help as well as for bad arguments.
    CLI11_PARSE(app, argc, argv);

    std::string error;
    std::optional<scene> s = loadscenefile(file, error);
    if (!s) {
        std::fprintf(stderr, "tavrik-view: %s: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    if (std::string nothing = nothingtodraw(*s); !nothing.empty()) {
        std::fprintf(stderr, "tavrik-view: %s: %s\n", file.c_str(), nothing.c_str());
        return 1;
    }
    for (const std::string& w : s->warnings)
        std::fprintf(stderr, "tavrik-view: %s: %s\n", file.c_str(), w.c_str());
    for (const std::string& f : s->failures)
        std::fprintf(stderr, "tavrik-view: %s: %s\n", file.c_str(), f.c_str());
    for (const scenemodel& m : s->models)
        if (m.damaged)
            std::fprintf(stderr, "tavrik-view: %s: %s\n", file.c_str(), damageline(m).c_str());
    // The scene is moved into the window, so every line that reads it has to come earlier.
    return runviewwindow(std::move(*s), oneframe);
}
