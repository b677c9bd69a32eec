// A damaged texture block: every DS program goes on without textures and its warning says what
// it does without them; with a companion file that reads, the textures come from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "displaylist.h"
#include "support/capture.h"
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
            r.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan ? ":" : "") +
                            "detect_leaks=0");
        }
        runs.push_back(r);
    }
    runprograms(runs, 4, 60);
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
