// Every program on files whose names and block tag hold control bytes (ESC, BEL, CR, BS, DEL):
// none of those bytes reaches standard output or standard error; they show as \xNN.
#include <gtest/gtest.h>

#include <filesystem>

#include "displaylist.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/xwindow.h"

namespace
{

// A model whose every name drives a terminal, a texture block whose names do too, and, with
// `tag`, a block of unknown kind after them tagged "ESC[2J" (the classic reading stops there,
// the DS reading skips it). With `damaged` the render command stream ends in an unknown code.
bytes hostilefile(bool tag, bool damaged)
{
    wmodel m;
    m.name = "\x1B[2J\x07m\r\x7F";
    m.objs = {{"n\x1B]0;x\x07", 7}};
    m.objs[0].dsfields = true;
    m.mats = {{"m\x1B[31m"}};
    m.texrefs = {{"t\x1B[5m", 0}};
    m.palrefs = {{"p\x1B[0m\x08", 0}};
    m.polys = {{"p\r\x1B[K", packcommands({gbegin(0), gvertex(0, 0, 0), gvertex(1, 0, 0),
                                           gvertex(0, 1, 0), gend()})}};
    m.code = damaged ? bytes{0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x1F, 0x01}
                     : bytes{0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x01};
    m.stats = {3, 1, 1, 0};
    wtex0 tex;
    tex.textures = {{"t\x1B[5m", 2, 0, 0, false, {}, {}}};
    tex.palettes = {{"p\x1B[0m\x08", {0x001F, 0x03E0, 0x7C00, 0x7FFF}, -1}};
    std::vector<bytes> blocks{writemdl0({m}), writetex0(tex)};
    if (tag) blocks.push_back({0x1B, '[', '2', 'J', 8, 0, 0, 0});
    return writebmd0(blocks);
}

// The first byte of `text` that could drive a terminal: below 0x20 but a line end or tab, or
// DEL; -1 when there is none.
long firstcontrol(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return static_cast<long>(i);
    }
    return -1;
}

void expectclean(const childrun& r, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_NE(r.status, -1) << "it crashed or hung";
    EXPECT_EQ(firstcontrol(r.out), -1) << r.out;
    EXPECT_EQ(firstcontrol(r.err), -1) << r.err;
}

struct filecase {
    const char* name;
    bool tag, damaged;
};
const filecase files[] = {
    {"names.tavrik", false, false},
    {"tag.tavrik", true, false},
    {"damaged.tavrik", false, true},
};

} // namespace

TEST(everyprogram, escapesthefilescontrolbytes)
{
    scratchdir dir;
    std::filesystem::create_directory(dir.path("folder"));
    struct runcase {
        const char* program;
        std::vector<std::string> args; // FILE stands for the model file
    };
    const runcase runs[] = {
        {TAVRIK_BINARY, {"FILE"}}, // the dump, then no display for the viewer
        {TAVRIK_TEXTURES, {"FILE", "textures"}},
        {TAVRIK_RENDER, {"FILE", "classic.png"}},
        {TAVRIK_RENDER, {"--dump", "FILE", "folder"}},
        {TAVRIK_RENDER, {"--ds", "FILE", "ds.png"}},
        {TAVRIK_RENDER, {"--ds", "FILE", "folder"}},
        {TAVRIK_SCENE, {"--vertices", "FILE"}},
        {TAVRIK_GLTF, {"FILE", "out.gltf"}},
        {TAVRIK_GLTF, {"FILE", "folder"}},
        {TAVRIK_FILES, {"--all", "--extract", "extracted", "FILE"}},
    };
    for (const filecase& f : files) {
        dir.write(f.name, hostilefile(f.tag, f.damaged));
        bool escaped = false; // some program showed the names, as \xNN
        for (const runcase& c : runs) {
            std::vector<std::string> args = c.args;
            for (std::string& a : args)
                if (a == "FILE") a = f.name;
            childrun r = runchild(c.program, args, dir.path(""), {"DISPLAY="});
            expectclean(r, std::string(f.name) + ": " + c.program + " " + args[0]);
            escaped = escaped || (r.out + r.err).find("\\x1B") != std::string::npos;
        }
        EXPECT_TRUE(escaped) << f.name;
    }
}

TEST(everyprogram, viewescapesthefilescontrolbytes)
{
    std::string error;
    std::unique_ptr<xserver> x = startxserver(error);
    if (!x) GTEST_SKIP() << error;
    scratchdir dir;
    for (const filecase& f : files) {
        dir.write(f.name, hostilefile(f.tag, f.damaged));
        std::unique_ptr<child> run =
            startclient(*x, TAVRIK_VIEW, dir.path(""), {"--one-frame", f.name});
        ASSERT_TRUE(run);
        childrun r;
        r.status = waitexit(*run, 60);
        r.out = readtextfile(run->outpath);
        r.err = readtextfile(run->errpath);
        expectclean(r, f.name);
        EXPECT_NE((r.out + r.err).find("\\x1B"), std::string::npos) << r.out << r.err;
    }
}
