// A model that draws nothing visible: every DS program says so in one line naming the model and
// why, and tavrik-render still writes the picture of the frame asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "support/capture.h"
#include "support/dsfixture.h"
#include "support/xwindow.h"
#include "sweep/runprogram.h"

// Packs four models, each invisible for a different reason, into one file, runs the DS programs on
// it and compares what each wrote to standard error with the exact lines expected. The whole
// output is compared in order, so a missing, extra or reworded warning fails too. Exit status 0 is
// also required: the warning must not turn into an error.
TEST(invisiblewarning, eachprogramnamesthemodelandwhy)
{
    fixturemodel point, clear, gone, flat;
    point.name = "point";
    // Both corners coincide, so all four vertices fall on (0.5, -1, 0), the point quoted in
    // pointline.
    point.lists = {quadlist(quad{.x0 = 0.5f, .y0 = -1, .x1 = 0.5f, .y1 = -1})};
    clear.name = "clear";
    clear.lists = {quadlist(quad{})};
    gone.name = "gone";
    gone.lists = {quadlist(quad{})};
    gone.stream = {0x06, 0, 0, 0, 0x02, 0, 0, 0x04, 0, 0x05, 0, 0x01}; // node 0 hidden first
    flat.name = "flat";
    // Only x is collapsed; y keeps its defaults, which leaves the line from (0.5, -1, 0) to (0.5,
    // 1, 0).
    flat.lists = {quadlist(quad{.x0 = 0.5f, .x1 = 0.5f})};
    // The order here fixes the numbers 0 to 3 in the warnings and which model --model 1 picks
    // below.
    bytes file = fixturefile({point, clear, gone, flat});
    setmaterialword(file, 1, 0, 0x0C, 0x80); // front faces, alpha 0
    const std::string pointline = "model 0 'point' draws nothing visible: all of the 4 vertices "
                                  "it draws lie in one point, (0.5, -1, 0)";
    const std::string clearline = "model 1 'clear' draws nothing visible: every draw is at alpha 0";
    const std::string goneline =
        "model 2 'gone' draws nothing visible: every draw is hidden by its node's visibility";
    const std::string flatline = "model 3 'flat' draws nothing visible: every polygon it draws is "
                                 "flat to a line or a point, its 4 vertices within (0.5, -1, 0) "
                                 "to (0.5, 1, 0)";

    std::string error;
    std::unique_ptr<xserver> x = startxserver(error);
    struct programcase {
        const char* program;
        std::vector<std::string> args;
        std::vector<std::string> lines; // the warnings' texts
    };
    // tavrik-render is expected to name only the model it draws, model 0 unless --model says
    // otherwise. With --alpha0 wire the clear model's line drops out, so the last render must
    // print nothing.
    std::vector<programcase> programs = {
        {TAVRIK_SCENE, {"m.tavrik"}, {pointline, clearline, goneline, flatline}},
        {TAVRIK_GLTF, {"m.tavrik"}, {pointline, clearline, goneline, flatline}},
        {TAVRIK_GLTF, {"--alpha0", "wire", "m.tavrik", "w.glb"}, {pointline, goneline, flatline}},
        {TAVRIK_RENDER, {"--ds", "m.tavrik", "0.png"}, {pointline}},
        {TAVRIK_RENDER, {"--ds", "--model", "1", "m.tavrik", "1.png"}, {clearline}},
        {TAVRIK_RENDER, {"--ds", "--model", "1", "--alpha0", "wire", "m.tavrik", "w.png"}, {}},
    };
    if (x) programs.push_back({TAVRIK_VIEW, {"--one-frame", "m.tavrik"}, {pointline}});
    scratchdir dir;
    dir.write("m.tavrik", file);
    std::vector<programrun> runs;
    for (const programcase& p : programs) {
        programrun r;
        r.program = p.program;
        r.dir = dir.path("");
        r.args = p.args;
        if (x) r.env = {"DISPLAY=" + x->display};
        if (x && r.program == TAVRIK_VIEW) {
            // Mesa's GLX driver keeps memory until it is unloaded at exit, which a
            // sanitizer build's leak check would report (as in the sweep)
            const char* asan = getenv("ASAN_OPTIONS");
            // This entry replaces the inherited variable, so the old options are carried over: a=1
            // becomes a=1:detect_leaks=0.
            r.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan ? ":" : "") +
                            "detect_leaks=0");
        }
        runs.push_back(r);
    }
    // Up to four run at once in the same folder, so the cases that name an output file each use a
    // different one. Results are filled in place, which keeps runs[i] paired with programs[i].
    runprograms(runs, 4, 60);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const programcase& p = programs[i];
        SCOPED_TRACE(std::string(p.program) + " " + p.args[0] + " " + p.args[1]);
        EXPECT_EQ(runs[i].status, 0) << runs[i].errors;
        const std::string name = std::filesystem::path(p.program).filename();
        std::vector<std::string> want;
        for (const std::string& l : p.lines)
            want.push_back(name +
                           (name == "tavrik-gltf" ? ": m.tavrik: warning: " : ": m.tavrik: ") + l);
        EXPECT_EQ(splitlines(runs[i].errors), want);
        if (name == "tavrik-render") {
            EXPECT_TRUE(std::filesystem::exists(dir.path(p.args.back())));
        }
    }
}
