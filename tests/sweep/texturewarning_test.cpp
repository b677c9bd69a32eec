// The warnings every DS program gives: a damaged texture block (it goes on without textures and
// says what it does without them; with a companion file that reads, the textures come from
// there), and a model that draws nothing visible.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "displaylist.h"
#include "support/capture.h"
#include "support/dsfixture.h"
#include "support/xwindow.h"
#include "sweep/runprogram.h"
#include "writer.h"

namespace
{

// A model with one textured triangle, and a texture block for it.
bytes onetextured()
{
    wmodel m;
    m.name = "m";
    m.objs = {{"n", 7}};
    m.objs[0].dsfields = true;
    m.mats = {{"mat"}};
    m.texrefs = {{"tex", 0}};
    m.palrefs = {{"pal", 0}};
    m.polys = {{"p", packcommands({gbegin(0), gvertex(0, 0, 0), gvertex(1, 0, 0), gvertex(0, 1, 0),
                                   gend()})}};
    m.code = {0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x01};
    return writemdl0({m});
}

bytes texblock()
{
    wtex0 tex;
    tex.textures = {{"tex", 3, 0, 0, false, {}, {}}};
    tex.palettes = {{"pal", std::vector<std::uint16_t>(16, 31), -1}};
    return writetex0(tex);
}

// The runs of each program of `programs` (a program and its arguments first in each) in `dir`,
// tavrik-view's on the server `x`.
template <class C>
std::vector<programrun> runeach(const std::vector<C>& programs, const std::string& dir,
                                const std::unique_ptr<xserver>& x)
{
    std::vector<programrun> runs;
    for (const C& p : programs)
        runs.push_back(
            {p.program, dir, p.args,
             p.program == std::string(TAVRIK_VIEW) ? clientenv(*x) : std::vector<std::string>{}});
    runprograms(runs, 4, 60);
    return runs;
}

} // namespace

TEST(texturewarning, eachprogramsayswhatitdoes)
{
    std::string error;
    std::unique_ptr<xserver> x = startxserver(error);
    // the texture dictionary's count past the block: the block cannot be read
    bytes damaged = texblock();
    damaged[0x3C + 1] = 0xFF;
    struct programcase {
        const char* program;
        std::vector<std::string> args;
        const char* shown;
    };
    std::vector<programcase> programs = {
        {TAVRIK_SCENE, {"m.tavrik"}, "listed"},
        {TAVRIK_GLTF, {"m.tavrik"}, "exported"},
        {TAVRIK_RENDER, {"--ds", "m.tavrik", "m.png"}, "drawn"},
    };
    if (x) programs.push_back({TAVRIK_VIEW, {"--one-frame", "m.tavrik"}, "drawn"});
    scratchdir dir;
    dir.write("m.tavrik", writebmd0({onetextured(), damaged}));
    const std::vector<programrun> runs = runeach(programs, dir.path(""), x);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(programs[i].program);
        const std::string name = std::filesystem::path(programs[i].program).filename();
        EXPECT_EQ(runs[i].status, 0) << runs[i].errors;
        const std::string line =
            std::string("its texture block is damaged: ") + programs[i].shown + " without textures";
        const std::string want = name == "tavrik-gltf" ? name + ": m.tavrik: warning: " + line
                                                       : name + ": m.tavrik: " + line;
        const std::vector<std::string> lines = splitlines(runs[i].errors);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), want), 1) << runs[i].errors;
        EXPECT_EQ(runs[i].errors.find("drawn without") != std::string::npos,
                  std::string(programs[i].shown) == "drawn")
            << runs[i].errors;
    }
}

// A damaged texture block with a companion file that reads: the companion's textures are shown,
// and the line says no more than that the block is damaged.
TEST(texturewarning, companiongivesthetextures)
{
    bytes damaged = texblock();
    damaged[0x3C + 1] = 0xFF;
    scratchdir dir;
    dir.write("m.tavrik", writebmd0({onetextured(), damaged}));
    dir.write("m.nsbtx", writebtx0(texblock()));
    std::vector<programrun> runs(1);
    runs[0].program = TAVRIK_SCENE;
    runs[0].dir = dir.path("");
    runs[0].args = {"m.tavrik"};
    runprograms(runs, 1, 60);
    EXPECT_EQ(runs[0].status, 0);
    EXPECT_EQ(runs[0].errors, "tavrik-scene: m.tavrik: its texture block is damaged\n");
    EXPECT_NE(runs[0].output.find("texture 'tex' palette 'pal'"), std::string::npos)
        << runs[0].output;
}

// A model that draws nothing visible: every DS program says so in one line naming the model and
// why, and tavrik-render still writes the picture of the frame asked for.
TEST(invisiblewarning, eachprogramnamesthemodelandwhy)
{
    fixturemodel point, clear, gone, flat;
    point.name = "point";
    point.lists = {quadlist(quad{.x0 = 0.5f, .y0 = -1, .x1 = 0.5f, .y1 = -1})};
    clear.name = "clear";
    clear.lists = {quadlist(quad{})};
    gone.name = "gone";
    gone.lists = {quadlist(quad{})};
    gone.stream = {0x06, 0, 0, 0, 0x02, 0, 0, 0x04, 0, 0x05, 0, 0x01}; // node 0 hidden first
    flat.name = "flat";
    flat.lists = {quadlist(quad{.x0 = 0.5f, .x1 = 0.5f})};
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
    const std::vector<programrun> runs = runeach(programs, dir.path(""), x);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const programcase& p = programs[i];
        std::string command = p.program;
        for (const std::string& a : p.args)
            command += " " + a;
        SCOPED_TRACE(command);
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
