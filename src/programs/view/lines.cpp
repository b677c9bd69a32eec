// tavrik-view's status lines on standard output, each flushed at once, and its window title;
// called by the keys, the clock, the stepping and the panel's clicks.
#include <GL/freeglut.h>

#include <cstdio>

#include "core/diagnostic.h"
#include "core/printable.h"
#include "gl/ds/play.h"
#include "programs/shared/report.h"
#include "programs/view/window.h"

namespace tavrik::programs::viewer
{

using core::printable;

void status(const char* what, bool on)
{
    std::printf("\t%s %s\n", what, on ? "ON" : "OFF");
    // Output to a pipe or a file is buffered in blocks, so without the flush a script reading it
    // would see the line late.
    std::fflush(stdout);
}

void say(const char* line)
{
    std::printf("\t%s\n", line);
    std::fflush(stdout);
}

void saidframe(const window& w, const char* what)
{
    // No space is put between the two, so `what` must end with its own.
    std::printf("\t%s%d\n", what, w.view.frame);
    std::fflush(stdout);
}

void modelstatus(const window& w)
{
    // The index is not checked here: the view must hold a model.
    const ds::scenemodel& m = w.view.s.models[static_cast<std::size_t>(w.view.model)];
    std::printf("\tModel %d '%s'\n", m.index, printable(m.name).c_str());
    std::fflush(stdout);
}

void warninvisible(window& w)
{
    const std::string line = gl::invisibleshown(w.view);
    // An empty line means there is nothing to warn about.
    if (!line.empty()) reporter{"tavrik-view"}.report({core::severity::warning, w.file, {}, line});
}

void jointstatus(const window& w)
{
    const gl::dsview& v = w.view;
    const ds::modelanims* a = gl::playing(v);
    // A negative joint is the rest pose. Testing it, and the null that stands for nothing playing,
    // comes before the index and the dereference below.
    if (v.joint < 0 || !a) {
        say("No joint animation: rest pose");
        return;
    }
    const ds::jointanim& j = *a->joints[static_cast<std::size_t>(v.joint)];
    std::printf("\tJoint animation '%s', %s\n", printable(j.name).c_str(),
                core::counted(static_cast<std::size_t>(j.framecount), "frame", "frames").c_str());
    std::fflush(stdout);
}

void filestatus(const window& w)
{
    // `at` counts from 0, so the first of three files prints as 1/3; a single file gets no such
    // line.
    if (w.count > 1)
        std::printf("\tFile %zu/%zu %s\n", w.at + 1, w.count, printable(w.file).c_str());
    for (const ds::animfile& f : w.files)
        std::printf("\tAnimation file %s\n", printable(f.path).c_str());
    if (!w.texturesfrom.empty())
        std::printf("\ttextures from %s\n", printable(w.texturesfrom).c_str());
    std::fflush(stdout);
}

void settitle(window& w)
{
    std::string title = "tavrik-view";
    const bool animated = gl::playing(w.view);
    // One file with nothing playing keeps the bare program name; with an animation the title reads
    // like "tavrik-view: a, frame 12".
    if (animated || w.count > 1) title += ": " + printable(w.file);
    if (animated) title += ", frame " + std::to_string(w.view.frame);
    // An unchanged title is not sent to GLUT again. `w.title` is set only past this test, so it
    // holds the last title really given to the window.
    if (title == w.title || !alive(w)) return;
    w.title = title;
    glutSetWindowTitle(title.c_str());
}

} // namespace tavrik::programs::viewer
