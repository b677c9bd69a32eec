// Every program on files whose names, block tag and member names hold control bytes (ESC, BEL,
// CR, BS, DEL, and the C1 controls CSI, OSC, ST and NEL, raw and in UTF-8): none of those bytes
// reaches standard output or standard error; they show as \xNN, in JSON as \u escapes.
#include <gtest/gtest.h>

#include <filesystem>

#include "displaylist.h"
#include "filewriter.h"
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
    const std::string texture = "t\x1B[5m\x9B"
                                "5m",
                      palette = "p\x1B[0m\x08\xC2\x85";
    m.name = "\x1B[2J\x07m\r\x7F\xC2\x9B"
             "2J";
    m.objs = {{"n\x1B]0;x\x07\x9D"
               "0;y\x9C",
               7}};
    m.objs[0].dsfields = true;
    m.mats = {{"m\x1B[31m\xC2\x9B"
               "31m"}};
    m.texrefs = {{texture, 0}};
    m.palrefs = {{palette, 0}};
    m.polys = {
        {"p\r\x1B[K\x9B"
         "K",
         packcommands({gbegin(0), gvertex(0, 0, 0), gvertex(1, 0, 0), gvertex(0, 1, 0), gend()})}};
    m.code = damaged ? bytes{0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x1F, 0x01}
                     : bytes{0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x01};
    m.stats = {3, 1, 1, 0};
    wtex0 tex;
    tex.textures = {{texture, 2, 0, 0, false, {}, {}}};
    tex.palettes = {{palette, {0x001F, 0x03E0, 0x7C00, 0x7FFF}, -1}};
    std::vector<bytes> blocks{writemdl0({m}), writetex0(tex)};
    if (tag) blocks.push_back({0x1B, '[', '2', 'J', 8, 0, 0, 0});
    return writebmd0(blocks);
}

// A named archive holding the file twice, under names with CSI in UTF-8 and with raw C1 controls.
bytes hostilearchive(const bytes& file)
{
    return writenarc({wfile("c1\xC2\x9B"
                            "31mRED.tavrik",
                            file),
                      wfile("raw\x9B"
                            "31m\x9D"
                            "0;t\x9C.tavrik",
                            file)});
}

// The first byte of `text` that could drive a terminal: below 0x20 but a line end or tab, DEL,
// a byte 0x80 to 0x9F outside a UTF-8 character, or the first of a UTF-8 U+0080 to U+009F; -1
// when there is none.
long firstcontrol(const std::string& text)
{
    const auto at = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned c = at(i);
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return static_cast<long>(i);
        if (c < 0x80) continue;
        const std::size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                              : c >= 0xE0 && c <= 0xEF ? 3
                              : c >= 0xF0 && c <= 0xF4 ? 4
                                                       : 0;
        bool whole = n > 0;
        for (std::size_t k = 1; k < n; ++k)
            whole = whole && at(i + k) >= 0x80 && at(i + k) <= 0xBF;
        if (whole ? c == 0xC2 && at(i + 1) <= 0x9F : c <= 0x9F) return static_cast<long>(i);
        if (whole) i += n - 1;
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
        std::vector<std::string> args; // FILE stands for the model file, NARC for the archive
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
        {TAVRIK_FILES, {"NARC"}},
        {TAVRIK_FILES, {"--json", "NARC"}},
        {TAVRIK_SCENE, {"NARC/1"}},
        {TAVRIK_SCENE, {"--json", "NARC/0"}},
        {TAVRIK_GLTF, {"NARC", "folder"}}, // the progress lines name the members
    };
    for (const filecase& f : files) {
        const bytes file = hostilefile(f.tag, f.damaged);
        dir.write(f.name, file);
        dir.write("hostile.narc", hostilearchive(file));
        bool escaped = false, escapedc1 = false; // some program showed the names, escaped
        for (const runcase& c : runs) {
            std::vector<std::string> args = c.args;
            for (std::string& a : args) {
                if (a == "FILE") a = f.name;
                if (a.starts_with("NARC")) a.replace(0, 4, "hostile.narc");
            }
            childrun r = runchild(c.program, args, dir.path(""), {"DISPLAY="});
            expectclean(r, std::string(f.name) + ": " + c.program + " " + args[0]);
            const std::string text = r.out + r.err;
            escaped = escaped || text.find("\\x1B") != std::string::npos;
            escapedc1 = escapedc1 || text.find("\\xC2\\x9B") != std::string::npos;
            if (args[0] == "--json") {
                EXPECT_NE(r.out.find("\\u009b"), std::string::npos) << f.name << r.out;
            }
        }
        EXPECT_TRUE(escaped) << f.name;
        EXPECT_TRUE(escapedc1) << f.name;
    }
}

TEST(everyprogram, viewescapesthefilescontrolbytes)
{
    std::string error;
    std::unique_ptr<xserver> x = startxserver(error);
    if (!x) GTEST_SKIP() << error;
    scratchdir dir;
    for (const filecase& f : files) {
        const bytes file = hostilefile(f.tag, f.damaged);
        dir.write(f.name, file);
        dir.write("hostile.narc", hostilearchive(file));
        // the file, then the archive: its members' status lines
        for (const char* shown : {f.name, "hostile.narc"}) {
            std::unique_ptr<child> run =
                startclient(*x, TAVRIK_VIEW, dir.path(""), {"--one-frame", shown});
            ASSERT_TRUE(run);
            childrun r;
            r.status = waitexit(*run, 60);
            r.out = readtextfile(run->outpath);
            r.err = readtextfile(run->errpath);
            expectclean(r, shown);
            EXPECT_NE((r.out + r.err).find("\\x1B"), std::string::npos) << r.out << r.err;
            EXPECT_NE((r.out + r.err).find("\\xC2\\x9B"), std::string::npos) << r.out << r.err;
        }
    }
}
