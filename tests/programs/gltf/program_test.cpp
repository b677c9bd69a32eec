// The built tavrik-gltf: its arguments, output names and forms, the lines it prints, batch
// use, refusals and damaged files.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>

#include "animwriter.h"
#include "core/numbers.h"
#include "displaylist.h"
#include "filewriter.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/filestest.h"
#include "support/readback.h"
#include "writer.h"

namespace
{

namespace fs = std::filesystem;

// Runs the built program as a child with `dir` as its working directory, so the relative names in
// the arguments, and the outputs named after them, all fall inside the test's scratch folder.
childrun rungltf(const std::vector<std::string>& args, const std::string& dir)
{
    return runchild(TAVRIK_GLTF, args, dir);
}

// The smallest model the tests need: one node, one material "mat" and one triangle, with no
// texture. Tests that need more start from it and replace single members. Since `code` refers to
// nodes, materials and polygons by index, a test that adds materials or polygons has to replace
// `code` too. Animations in these tests fit it through the name "mat" and its only node, number 0.
wmodel boxmodel(const std::string& name)
{
    wmodel m;
    m.name = name;
    m.objs = {wobject{"node", 0, {}, 0, 0, wordbytes({0x10000007})}}; // no T, R or S
    m.mats = {wmaterial{"mat", 0}};
    m.polys = {wpolygon{"poly", packcommands({gbegin(0), gvertex(0, 0, 0), gvertex(1, 0, 0),
                                              gvertex(0, 1, 0), gend()})}};
    m.code = {0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x01};
    return m;
}

// Puts the models into one BMD0 file with a model block and no texture block. Their order is the
// numbering the program uses: the first is model 0. A test that wants textures in the same file
// calls writebmd0 itself with a second block.
bytes modelfile(std::vector<wmodel> models)
{
    return writebmd0({writemdl0(models)});
}

// A joint animation moving node 0 along x over four frames; with `nodes` 2, node 1 too.
bytes walk(int nodes = 1)
{
    wjoint a;
    a.frames = 4;
    wnode n;
    n.flags = 0x270; // x animated, y and z constant; no rotation, scale one
    n.trans = {wpart{{0, 4096, 2 * 4096, 3 * 4096}, 4 << 16, -1}, wpart{{0}, 0, -1},
               wpart{{0}, 0, -1}};
    a.nodes.assign(static_cast<std::size_t>(nodes), n);
    // The node number goes into the flags from bit 24 up, and only the last entry gets one. With
    // `nodes` 1 this adds 0, and with 2 the second entry gets 1 while the first keeps 0. A third
    // entry would leave the middle one numbered 0, so the argument has to be 1 or 2.
    a.nodes.back().flags |= static_cast<std::uint32_t>(nodes - 1) << 24;
    return writejoint(a);
}

} // namespace

TEST(tavrikgltf, arguments)
{
    scratchdir dir;
    // The model is a good one, so the refusals of the calls that name it come from their arguments
    // and not from the file.
    dir.write("m.tavrik", modelfile({boxmodel("box")}));
    childrun help = rungltf({"--help"}, dir.path(""));
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("tavrik-gltf [options] MODEL [OUT]"), std::string::npos);
    struct badcase {
        std::vector<std::string> args;
        std::string error;
    };
    // An empty `error` leaves the wording open: such a case still has to exit with 1, print
    // nothing on standard output and give exactly one line on standard error.
    const badcase bad[] = {
        {{}, "tavrik-gltf: no model file given (tavrik-gltf --help shows the usage)\n"},
        {{"m.tavrik", "out.txt"},
         "tavrik-gltf: the output out.txt must end in .glb or .gltf, or be an existing folder\n"},
        {{"m.tavrik", "m.tavrik", "x.glb"},
         "tavrik-gltf: with several model files the last argument must be an existing folder (or "
         "-o DIR name one)\n"},
        {{"--jobs", "0", "m.tavrik", "x.glb"}, ""},
        {{"--scale", "0", "m.tavrik"}, ""},
        {{"--model", "-1", "m.tavrik"}, ""},
        {{"--frobnicate", "m.tavrik"}, ""},
    };
    for (const badcase& c : bad) {
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
        childrun r = rungltf(c.args, dir.path(""));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        if (!c.error.empty()) {
            EXPECT_EQ(r.err, c.error);
        }
        EXPECT_EQ(splitlines(r.err).size(), 1u) << r.err;
    }
}

TEST(tavrikgltf, outputs)
{
    scratchdir dir;
    fs::create_directories(dir.path("sub"));
    // Two models in one file, to show that all are exported by default and that --model picks one.
    // The file lies in a subfolder to show where an output goes when none is named.
    dir.write("sub/m.tavrik", modelfile({boxmodel("box"), boxmodel("two")}));
    struct outcase {
        std::vector<std::string> args;
        std::string line;               // standard output
        std::vector<std::string> files; // written
    };
    // Without an output argument the file lands in the working folder, m.glb and not sub/m.glb. A
    // .gltf brings its .bin along under the same stem. The ending is matched without regard to
    // case and kept as typed, as y.GLB shows.
    const outcase cases[] = {
        {{"sub/m.tavrik"}, "m.glb: 2 models, 2 meshes, 0 textures\n", {"m.glb"}},
        {{"sub/m.tavrik", "sub/x.gltf"},
         "sub/x.gltf: 2 models, 2 meshes, 0 textures\n",
         {"sub/x.gltf", "sub/x.bin"}},
        {{"--model", "1", "--scale", "2", "sub/m.tavrik", "y.GLB"},
         "y.GLB: 1 model, 1 mesh, 0 textures\n",
         {"y.GLB"}},
    };
    for (const outcase& c : cases) {
        SCOPED_TRACE(c.line);
        childrun r = rungltf(c.args, dir.path(""));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.line);
        EXPECT_EQ(r.err, "");
        for (const std::string& f : c.files)
            EXPECT_TRUE(fs::exists(dir.path(f))) << f;
        // The first entry of `files` has to be the .glb or .gltf, as that is the one parsed; a
        // .bin is only checked for being there.
        EXPECT_TRUE(readgltffile(dir.path(c.files[0])));
    }
    // Models are numbered from 0, so in a file of two the number 2 is the first one that does not
    // exist.
    childrun none = rungltf({"--model", "2", "sub/m.tavrik", "z.glb"}, dir.path(""));
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "tavrik-gltf: sub/m.tavrik: it has no model 2\n");
}

// Texture coordinates that materials make on the DS are written as those of the rest pose, from
// normals as the default camera sees them (from the front, 30 degrees above), with one warning
// line for each such material.
TEST(tavrikgltf, generatedtexturecoordinates)
{
    scratchdir dir;
    wmodel m = boxmodel("box");
    m.mats = {wmaterial{"normals", 0}, wmaterial{"positions", 0}};
    // The top two bits of `texparam` choose where the coordinates come from: 2 gives normals and 3
    // gives positions, as the two warnings expected below confirm.
    m.mats[0].texparam = 2u << 30;
    m.mats[1].texparam = 3u << 30;
    m.texrefs = {{"t", 0, {1}}};
    const bytes list = packcommands({gnormal(0, 0, 1), gbegin(0), gvertex(0, 0, 0),
                                     gvertex(1, 0, 0), gvertex(0, 1, 0), gend()});
    // Both polygons share one display list, so the two primitives differ only in their material.
    // What differs between their coordinates is therefore the work of the material's mode.
    m.polys = {wpolygon{"a", list}, wpolygon{"b", list}};
    m.code = {0x06, 0, 0, 0, 0x04, 0, 0x0C, 0, 0, 0x05, 0, 0x04, 1, 0x0D, 1, 0, 0x05, 1, 0x01};
    wtex0 tex;
    tex.textures = {{"t", 7, 0, 0, false, {}, {}}};
    dir.write("m.tavrik", writebmd0({writemdl0({m}), writetex0(tex)}));
    childrun r = rungltf({"m.tavrik"}, dir.path(""));
    EXPECT_EQ(r.status, 0) << r.err;
    // The export still succeeds with status 0. The warnings come in material order, one for each,
    // and the whole text is compared, so a repeated warning would fail here.
    EXPECT_EQ(r.err, "tavrik-gltf: m.tavrik: warning: model 0 'box': material 'normals' makes its "
                     "texture coordinates from normals on the DS: exported as the default camera "
                     "sees them at rest\n"
                     "tavrik-gltf: m.tavrik: warning: model 0 'box': material 'positions' makes "
                     "its texture coordinates from positions on the DS: exported as they are at "
                     "rest\n");
    std::optional<tinygltf::Model> g = readgltffile(dir.path("m.glb"));
    ASSERT_TRUE(g);
    ASSERT_EQ(g->meshes.size(), 1u);
    const std::vector<tinygltf::Primitive>& p = g->meshes[0].primitives;
    ASSERT_EQ(p.size(), 2u);
    // the normal +z turned 30 degrees down: (0, -1/2, ...), so v is (1 + 1/2) / 2
    const std::vector<double> normals = accessorvalues(*g, p[0].attributes.at("TEXCOORD_0"));
    const std::vector<double> positions = accessorvalues(*g, p[1].attributes.at("TEXCOORD_0"));
    // Three corners with two values each, stored flat as u, v, u, v, u, v. The sizes are asserted
    // because the loop below indexes both vectors up to 5.
    ASSERT_EQ(normals.size(), 6u);
    ASSERT_EQ(positions.size(), 6u);
    const double corners[] = {0, 0, 1, 0, 0, 1}; // the corners' x and y
    // Even places hold u and odd places v. The one normal serves all three corners, so each of
    // them gets u = (1 + 0) / 2 = 0.5 and v = 0.75. The positions vary by corner: place 2 is the
    // second corner's x, which is 1.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(normals[i], i % 2 ? 0.75 : 0.5, 1e-3) << i;
        EXPECT_NEAR(positions[i], corners[i], 1e-3) << i;
    }
}

// No output, nor any file written beside it, goes over a file the run reads or through a link:
// refused with one line before any file is written.
TEST(tavrikgltf, refusestooverwriteitsinputs)
{
    scratchdir dir;
    const bytes model = modelfile({boxmodel("box")});
    const bytes anim = writeanimfile("BCA0", "JNT0", {{"box", walk()}});
    wtex0 t;
    t.textures = {{"t", 3, 0, 0, false, {}, {}}};
    const bytes textures = writebtx0(writetex0(t));
    dir.write("m.glb", model);
    dir.write("m.tavrik", model);
    dir.write("walk.bin", anim);
    dir.write("tex.bin", textures);
    // A single byte stands in for a file outside the run. If the program wrote through link.glb,
    // this content would change, which the readback at the end would show.
    dir.write("target.glb", {1});
    fs::create_symlink(dir.path("target.glb"), dir.path("link.glb"));
    struct refusal {
        std::vector<std::string> args;
        std::string err;
    };
    // The first case names no output, so the default made from m.glb is the input itself. The
    // second spells the same file differently, so comparing the strings would not be enough. In
    // the next two the named .gltf is free to be written, but the .bin that goes with it, walk.bin
    // or tex.bin, is an input given by an option.
    const refusal cases[] = {
        {{"m.glb"}, "m.glb: the output m.glb is the model file itself"},
        {{"m.glb", "./m.glb"}, "m.glb: the output ./m.glb is the model file itself"},
        {{"m.tavrik", "--anim", "walk.bin", "walk.gltf"},
         "m.tavrik: cannot write walk.bin: it is walk.bin, which this run reads"},
        {{"m.tavrik", "--textures", "tex.bin", "tex.gltf"},
         "m.tavrik: cannot write tex.bin: it is tex.bin, which this run reads"},
        {{"m.tavrik", "link.glb"},
         "m.tavrik: cannot write link.glb: it is a link, which is not "
         "followed"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.args.back());
        childrun r = rungltf(c.args, dir.path(""));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "tavrik-gltf: " + c.err + "\n");
    }
    // The messages alone would not show that nothing was touched, so every input concerned is
    // compared byte for byte. The .gltf files and the image must be missing as well: the check has
    // to come before the first write, not when the .bin's turn comes.
    EXPECT_EQ(readback(dir.path("m.glb")), model);
    EXPECT_EQ(readback(dir.path("walk.bin")), anim);
    EXPECT_EQ(readback(dir.path("tex.bin")), textures);
    EXPECT_EQ(readback(dir.path("target.glb")), bytes{1});
    for (const char* written : {"walk.gltf", "tex.gltf", "tex_0_t.png"})
        EXPECT_FALSE(fs::exists(dir.path(written))) << written;
}

// Killed at moments of a batch, and run again onto a full disk: every .glb file left under a
// name is whole (the length its header gives is its own), and a good one written before stays as
// it was.
TEST(tavrikgltf, batchkilledorfullleaveswholefiles)
{
    scratchdir dir;
    wmodel m = boxmodel("box");
    m.texrefs = {{"t", 0, {}}};
    wtex0 tex;
    // Pseudo-random texels from a fixed seed, the same on every run. They hardly compress, so the
    // exported image stays large enough to overflow the small disk below; a plain texture would
    // shrink and fit. The multiplication wraps at 32 bits, which is well defined for an unsigned
    // type.
    bytes noise(256 * 256 * 2);
    std::uint32_t x = 1;
    for (std::uint8_t& b : noise)
        b = std::uint8_t((x = x * 1103515245 + 12345) >> 16);
    // Size code 5 stands for 8 << 5 = 256 texels a side, at two bytes each, which is the length of
    // `noise`.
    tex.textures = {{"t", 7, 5, 5, false, noise, {}}};
    // Has to be built before the texture is cut down in the next lines: this file keeps the 256 by
    // 256 texture for the full disk test.
    const bytes textured = writebmd0({writemdl0({m}), writetex0(tex)});
    // Code 4 is 8 << 4 = 128 texels a side, so code and texel count change together. The archive
    // holds 400 copies, and a quarter of the size keeps it manageable.
    tex.textures[0].wcode = tex.textures[0].hcode = 4;
    tex.textures[0].texels.resize(128 * 128 * 2);
    dir.write("a.narc",
              writenarc(std::vector<bytes>(400, writebmd0({writemdl0({m}), writetex0(tex)}))));
    // A .glb starts with the magic "glTF", and bytes 8 to 11 hold the total length, lowest byte
    // first: 00 02 00 00 means 512. The size is tested first so that the header bytes can be read.
    // The top byte is widened before its shift, because 24 places would take a plain int into its
    // sign bit.
    auto whole = [](const bytes& glb) {
        return glb.size() >= 12 && std::equal(glb.begin(), glb.begin() + 4, "glTF") &&
               (glb[8] | glb[9] << 8 | glb[10] << 16 | std::size_t(glb[11]) << 24) == glb.size();
    };
    // Each output line is a signal that the batch has come this far. The last one is number 250 of
    // 400, which leaves many members unwritten when the kill arrives.
    for (const char* after : {"a/20_box.glb:", "a/150_box.glb:", "a/250_box.glb:"}) {
        SCOPED_TRACE(after);
        // Starts every round without the files of the round before, which would otherwise be
        // checked again and hide what this kill left.
        fs::remove_all(dir.path("out"));
        std::unique_ptr<child> c =
            startchild(TAVRIK_GLTF, {"-o", "out", "a.narc"}, dir.path(""), {}, childinput::devnull);
        ASSERT_TRUE(c);
        waitforoutput(*c, after, 30);
        // SIGKILL cannot be caught, so the program gets no chance to tidy up. What lies in the
        // folder is decided by the way it writes files, not by a cleanup handler.
        kill(c->pid, SIGKILL);
        // The child has to be gone before the folder is listed, or files could still appear or be
        // renamed during the loop. It also settles the status tested below.
        waitexit(*c, 30);
        for (const auto& e : fs::directory_iterator(dir.path("out/a"))) {
            const std::string name = e.path().filename().string();
            if (name.starts_with(".")) continue; // a temporary, under no name of an output
            EXPECT_TRUE(whole(readback(e.path().string()))) << name;
        }
        EXPECT_NE(c->status, 0) << "killed before its end";
    }
    // 128 << 10 is 131072 bytes, just the size of the large texture's raw texels, while the
    // untextured box needs only a small part of that.
    smalldisk disk(128 << 10); // a good file fits, the textured one does not
    // Skipping leaves the test here, so where no small disk can be made the kill rounds above have
    // still been checked.
    if (disk.path.empty()) GTEST_SKIP() << "no full disk: " << disk.why;
    dir.write("small.tavrik", modelfile({boxmodel("box")}));
    dir.write("large.tavrik", textured);
    const std::string glb = disk.path + "/b.glb";
    ASSERT_EQ(rungltf({"small.tavrik", glb}, dir.path("")).status, 0);
    const bytes good = readback(glb);
    // Writes to the name that already holds a good export. The failure must neither shorten nor
    // remove that file, and the folder listing below also shows that no temporary stays on the
    // disk.
    childrun r = rungltf({"large.tavrik", glb}, dir.path(""));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tavrik-gltf: large.tavrik: cannot write " + glb + ": No space left on device\n");
    EXPECT_EQ(filesin(disk.path), std::vector<std::string>{"b.glb"});
    EXPECT_EQ(readback(glb), good);
    EXPECT_TRUE(whole(good));
}

TEST(tavrikgltf, damagedfiles)
{
    scratchdir dir;
    dir.write("junk.tavrik", bytes(100, 0x41));
    childrun junk = rungltf({"junk.tavrik"}, dir.path(""));
    EXPECT_EQ(junk.status, 1);
    EXPECT_EQ(junk.out, "");
    EXPECT_EQ(junk.err,
              "tavrik-gltf: junk.tavrik: not a model file (it does not start with BMD0)\n");
    EXPECT_FALSE(fs::exists(dir.path("junk.glb")));

    // an unknown code after the draw: what was built is written, with one warning
    wmodel m = boxmodel("box");
    // The code 0x1F sits between the draw and the end of the stream, so the mesh is already
    // complete when reading stops.
    m.code = {0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x1F, 0x01};
    dir.write("cut.tavrik", modelfile({m}));
    childrun cut = rungltf({"cut.tavrik"}, dir.path(""));
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.out, "cut.glb: 1 model, 1 mesh, 0 textures\n");
    ASSERT_EQ(splitlines(cut.err).size(), 1u) << cut.err;
    // A result of 0 from rfind with start 0 means "starts with". The offset that follows 0x is
    // left open, as it depends on how the writer lays the file out.
    EXPECT_EQ(
        cut.err.rfind("tavrik-gltf: cut.tavrik: warning: model 0 'box': damaged at byte 0x", 0), 0u)
        << cut.err;
    EXPECT_NE(cut.err.find("render command stream: unknown code 1f"), std::string::npos);
    EXPECT_TRUE(readgltffile(dir.path("cut.glb")));

    // a model that cannot be read is left out, its line the warning, the other one exported
    bytes two = modelfile({boxmodel("box"), boxmodel("lost")});
    // Works out to 20 + 8 + 16 + 8 + 4 = 56. The 2 * 4 grows with the number of models and the
    // last 4 steps over the first model's entry, so this holds only for a file of two models.
    const std::size_t block = 0x14, entry = block + 8 + 16 + 2 * 4 + 4; // the second entry
    // The entry counts from the start of the block, so `block` is added to get a place in the
    // file. Three bytes are enough for a file this small.
    const std::size_t lost = block + (two[entry] | two[entry + 1] << 8 | two[entry + 2] << 16);
    // The section's offset counts from the model's own start, which is why the message expected
    // below names lost + 0x100000. One MiB is far beyond the end of this file.
    set32(two, lost + 12, 0x100000); // its polygon section
    dir.write("two.tavrik", two);
    childrun one = rungltf({"two.tavrik"}, dir.path(""));
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, "two.glb: 1 model, 1 mesh, 0 textures\n");
    EXPECT_EQ(one.err,
              "tavrik-gltf: two.tavrik: warning: model 1 'lost': its polygon dictionary at " +
                  tavrik::core::hex(lost + 0x100000) + " runs past the end of the file\n");
}

// Four inputs with one trouble each way: b.tavrik is no model, and two files share the stem "a".
// The failure must not stop the files after it, yet the run as a whole ends with status 1. The
// folder is made beforehand because it is given as the last argument, without -o.
TEST(tavrikgltf, batch)
{
    scratchdir dir;
    fs::create_directories(dir.path("out"));
    dir.write("a.tavrik", modelfile({boxmodel("a")}));
    dir.write("b.tavrik", bytes(10, 0));
    fs::create_directories(dir.path("other"));
    dir.write("other/a.tavrik", modelfile({boxmodel("a")}));
    dir.write("c.tavrik", modelfile({boxmodel("c")}));
    childrun r =
        rungltf({"a.tavrik", "b.tavrik", "other/a.tavrik", "c.tavrik", "out"}, dir.path(""));
    EXPECT_EQ(r.status, 1);
    // Standard output lists only what was written, in the order of the arguments. Progress,
    // renaming and failures go to standard error, so the first can be read by a script.
    EXPECT_EQ(r.out, "out/a.glb: 1 model, 1 mesh, 0 textures\n"
                     "out/a-2.glb: 1 model, 1 mesh, 0 textures\n"
                     "out/c.glb: 1 model, 1 mesh, 0 textures\n");
    EXPECT_EQ(r.err, "tavrik-gltf: [1/4] a.tavrik -> out/a.glb\n"
                     "tavrik-gltf: [2/4] b.tavrik: FAILED: not a model file (it does not start "
                     "with BMD0)\n"
                     "tavrik-gltf: [3/4] other/a.tavrik -> out/a-2.glb, as out/a.glb was written "
                     "for an earlier file\n"
                     "tavrik-gltf: [4/4] c.tavrik -> out/c.glb\n"
                     "tavrik-gltf: 1 of 4 files failed\n");
    for (const char* out : {"out/a.glb", "out/a-2.glb", "out/c.glb"})
        EXPECT_TRUE(readgltffile(dir.path(out))) << out;
}

TEST(tavrikgltf, animations)
{
    scratchdir dir;
    dir.write("m.tavrik", modelfile({boxmodel("box")}));
    dir.write("walk.nsbca", writeanimfile("BCA0", "JNT0", {{"box", walk()}}));
    wsrt scroll;
    scroll.frames = 2;
    scroll.mats = {wsrtmat{"mat", {}}};
    for (wsrtpart& p : scroll.mats[0].parts)
        p = {2u | 1u << 29, 0, {}};
    dir.write("scroll.nsbta", writeanimfile("BTA0", "SRT0", {{"box", writesrt(scroll)}}));
    wcolmat tint;
    tint.name = "mat";
    for (wcolpart& p : tint.parts)
        p.word = 1u << 29 | 0x1F;
    // Kept as a variable because it is written twice: first with the material "mat", which
    // boxmodel has, and then renamed to "lamp" for other.nsbma. The rename must come after
    // tint.nsbma is written.
    wmatanim tints{2, {tint}};
    dir.write("tint.nsbma", writeanimfile("BMA0", "MAT0", {{"box", writematanim(tints)}}));
    tints.mats[0].name = "lamp"; // which no model has: it fits none
    dir.write("other.nsbma", writeanimfile("BMA0", "MAT0", {{"other", writematanim(tints)}}));
    // the second animation's samples lie past the end of the file
    wjoint far;
    far.frames = 4;
    far.nodes = {wnode{}};
    far.nodes[0].flags = 0x270;
    far.nodes[0].trans = {wpart{{}, 4 << 16, 0x7000}, wpart{{0}, 0, -1}, wpart{{0}, 0, -1}};
    dir.write("damaged.nsbca",
              writeanimfile("BCA0", "JNT0", {{"box", walk()}, {"far", writejoint(far)}}));
    // With two nodes this animation also moves node 1, while boxmodel has node 0 alone.
    dir.write("other.nsbca", writeanimfile("BCA0", "JNT0", {{"other", walk(2)}}));
    dir.write("junk.nsbca", bytes(100, 0x41));

    struct animcase {
        std::vector<std::string> args;
        std::string out;
        std::vector<std::string> err; // each line's start
        int animations = 0;           // in the file written
    };
    // The options may stand before, between or after the file names. In the second case the
    // damaged animation is dropped and the good one in the same file kept. In the third the count
    // "0 animations" is printed because animations were asked for; runs without any leave that
    // part out.
    const animcase cases[] = {
        // the kinds of one name play in one animation
        {{"m.tavrik", "--anim", "walk.nsbca", "--anim", "scroll.nsbta", "--anim", "tint.nsbma",
          "a.glb"},
         "a.glb: 1 model, 1 mesh, 0 textures, 1 animation\n",
         {},
         1},
        {{"--anim", "damaged.nsbca", "m.tavrik", "b.glb"},
         "b.glb: 1 model, 1 mesh, 0 textures, 1 animation\n",
         {"tavrik-gltf: damaged.nsbca: warning: animation 'far' at 0x"},
         1},
        {{"m.tavrik", "c.gltf", "--anim", "other.nsbca", "--anim", "other.nsbma"},
         "c.gltf: 1 model, 1 mesh, 0 textures, 0 animations\n",
         {"tavrik-gltf: other.nsbca: warning: joint animation 'other' plays on no model "
          "exported: skipped",
          "tavrik-gltf: other.nsbma: warning: material colour animation 'other' plays on no "
          "model exported: skipped"},
         0},
    };
    for (const animcase& c : cases) {
        SCOPED_TRACE(c.out);
        childrun r = rungltf(c.args, dir.path(""));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        const std::vector<std::string> lines = splitlines(r.err);
        // Asserted, not just expected, since the loop below indexes `c.err` by the number of
        // lines.
        ASSERT_EQ(lines.size(), c.err.size()) << r.err;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind(c.err[i], 0), 0u) << lines[i];
        // The expected line begins with the output's name, so "a.glb: 1 model, ..." cut at the
        // colon gives a.glb.
        std::optional<tinygltf::Model> g = readgltffile(dir.path(c.out.substr(0, c.out.find(':'))));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->animations.size(), static_cast<std::size_t>(c.animations));
    }

    // an animation file that cannot be read: one line, and nothing written
    for (const char* bad : {"junk.nsbca", "missing.nsbca"}) {
        SCOPED_TRACE(bad);
        childrun r =
            rungltf({"m.tavrik", "--anim", "walk.nsbca", "--anim", bad, "d.glb"}, dir.path(""));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        ASSERT_EQ(splitlines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("tavrik-gltf: " + std::string(bad) + ": ", 0), 0u) << r.err;
        EXPECT_FALSE(fs::exists(dir.path("d.glb")));
    }

    // in batch use every model file gets the animations that play on it
    fs::create_directories(dir.path("out"));
    dir.write("n.tavrik", modelfile({boxmodel("box")}));
    childrun batch =
        rungltf({"--anim", "walk.nsbca", "--anim", "other.nsbca", "m.tavrik", "n.tavrik", "out"},
                dir.path(""));
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(batch.out, "out/m.glb: 1 model, 1 mesh, 0 textures, 1 animation\n"
                         "out/n.glb: 1 model, 1 mesh, 0 textures, 1 animation\n");
    // The warning about `other` comes once, after the last model: whether an animation plays on
    // nothing is only known when every model has been tried.
    EXPECT_EQ(batch.err, "tavrik-gltf: [1/2] m.tavrik -> out/m.glb\n"
                         "tavrik-gltf: [2/2] n.tavrik -> out/n.glb\n"
                         "tavrik-gltf: other.nsbca: warning: joint animation 'other' plays on "
                         "no model exported: skipped\n");
}

// A single output named after its member is cleaned as a batch's outputs are.
TEST(tavrikgltf, outputnamedafteramember)
{
    scratchdir dir;
    // The first name has four control characters after the n, and each becomes one underscore:
    // n____.glb. A leading dot is replaced too, so no output is hidden or refers to a folder.
    const std::pair<std::string, std::string> names[] = {
        {"n\n\x1b\a\r.tavrik", "n____.glb"}, {".", "_.glb"}, {"..", "_.glb"}, {".m", "_m.glb"}};
    wrom rom;
    for (const auto& [name, glb] : names)
        rom.root.push_back(wfile(name, modelfile({boxmodel("box")})));
    dir.write("game.nds", writerom(rom));
    for (const auto& [name, glb] : names) {
        SCOPED_TRACE(glb);
        childrun r = rungltf({"game.nds/" + name}, dir.path(""));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(dir.path(glb)));
        // Two of the names give _.glb, so the file has to go before the next run; otherwise the
        // check for ".." would be met by the output of ".". It also lets the last line expect the
        // image alone.
        fs::remove(dir.path(glb));
    }
    EXPECT_EQ(filesin(dir.path("")), std::vector<std::string>{"game.nds"}); // nothing else
}

// Links planted in the output folder are not followed: a folder of the mirrored path that is a
// link, and an output's name that is one, are each a failure that names it.
TEST(tavrikgltf, linksintheoutputfolder)
{
    scratchdir dir;
    wrom rom;
    rom.root = {wfolder("a", {wfile("m.tavrik", modelfile({boxmodel("box")}))}),
                wfolder("b", {wfile("m.tavrik", modelfile({boxmodel("box")}))})};
    dir.write("evil.nds", writerom(rom));
    dir.write("target.glb", {1});
    fs::create_directories(dir.path("elsewhere"));
    // Creates out/evil on the way, which must exist before the link `a` can be placed in it.
    fs::create_directories(dir.path("out/evil/b"));
    fs::create_symlink(dir.path("elsewhere"), dir.path("out/evil/a"));
    fs::create_symlink(dir.path("target.glb"), dir.path("out/evil/b/m.glb"));
    childrun r = rungltf({"-o", "out", "evil.nds"}, dir.path(""));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(splitlines(r.err),
              (std::vector<std::string>{
                  "tavrik-gltf: [1/2] evil.nds/a/m.tavrik: FAILED: cannot write out/evil/a/m.glb: "
                  "out/evil/a is a link, which is not followed",
                  "tavrik-gltf: [2/2] evil.nds/b/m.tavrik: FAILED: cannot write out/evil/b/m.glb: "
                  "it is a link, which is not followed",
                  "tavrik-gltf: 2 of 2 files failed"}));
    // The messages say the links were refused; these two checks show that nothing arrived at the
    // other end of either.
    EXPECT_TRUE(fs::is_empty(dir.path("elsewhere")));
    EXPECT_EQ(readback(dir.path("target.glb")), bytes{1});
}

// Models in ROM images, archives and folders, each to its mirrored path under the output
// folder, its textures from another member and its animations found beside it; the same files
// and lines with one job as with several.
TEST(tavrikgltf, containers)
{
    scratchdir dir;
    wmodel hero = boxmodel("hero");
    hero.texrefs = {{"skin", 0, {}}};
    hero.palrefs = {{"skin_pl", 0, {}}};
    wtex0 skin;
    skin.textures = {{"skin", 3, 0, 0, false, {}, {}}};
    skin.palettes = {{"skin_pl", std::vector<std::uint16_t>(16, 0x7C00), -1}};
    wrom rom;
    // In the archive at a/0/1 the model, its textures and its animation are three unnamed members,
    // so they have to be found by looking beside the model. The second archive is compressed and
    // its member has a name.
    rom.root = {
        wfolder("a",
                {wfolder("0", {wfile("1", writenarc({modelfile({hero}), writebtx0(writetex0(skin)),
                                                     writeanimfile("BCA0", "JNT0",
                                                                   {{"hero", walk()}})}))})}),
        wfile("named.narc", lz11(writenarc(std::vector<wentry>{
                                wfile("hero.tavrik", modelfile({boxmodel("hero")}))})))};
    dir.write("game.nds", writerom(rom));
    fs::create_directories(dir.path("loose/sub"));
    dir.write("loose/x.tavrik", modelfile({boxmodel("x")}));
    dir.write("loose/sub/y.narc", writenarc({modelfile({boxmodel("box")})}));
    // Without the output folder, so that both rounds share the list. An unnamed member is called
    // by its number and the model's name, 0_hero; a named one keeps its own stem. Within `loose`
    // the subfolder comes before the file x.
    const std::vector<std::string> written = {
        "game/a/0/1/0_hero.glb: 1 model, 1 mesh, 1 texture, 1 animation",
        "game/named.narc/hero.glb: 1 model, 1 mesh, 0 textures",
        "loose/sub/y/0_box.glb: 1 model, "
        "1 mesh, 0 textures",
        "loose/x.glb: 1 model, 1 mesh, 0 textures"};
    std::string first;
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const std::string out = std::string("out") + jobs;
        childrun r = rungltf({"--jobs", jobs, "-o", out, "game.nds", "loose"}, dir.path(""));
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines;
        for (const std::string& w : written)
            lines.push_back(out + "/" + w);
        EXPECT_EQ(splitlines(r.out), lines);
        // One progress line for each of the four models, and so no warnings.
        EXPECT_EQ(splitlines(r.err).size(), 4u) << r.err;
        EXPECT_EQ(splitlines(r.err)[0],
                  "tavrik-gltf: [1/4] game.nds/a/0/1/0 -> " + out + "/game/a/0/1/0_hero.glb");
        std::optional<tinygltf::Model> g = readgltffile(dir.path(out + "/game/a/0/1/0_hero.glb"));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->images.size(), 1u);
        EXPECT_EQ(g->animations.size(), 1u);
        // The first round stores the file and the second compares with it, so four jobs must give
        // the same bytes as one. The variable hides the type `bytes` until the end of the loop
        // body.
        const std::string bytes = readtextfile(dir.path(out + "/game/a/0/1/0_hero.glb"));
        if (first.empty()) first = bytes;
        EXPECT_EQ(bytes, first);
    }
    // a member path alone, the animations found beside it left out, a container alone refused
    childrun one = rungltf({"--no-anim", "game.nds/a/0/1/0", "h.glb"}, dir.path(""));
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "h.glb: 1 model, 1 mesh, 1 texture\n");
    childrun whole = rungltf({"game.nds"}, dir.path(""));
    EXPECT_EQ(whole.status, 1);
    // The count covers models only: the texture and animation members of the image are not among
    // the 2.
    EXPECT_EQ(whole.err, "tavrik-gltf: game.nds: is a ROM image of 2 model files: they go to an "
                         "output folder (FOLDER last, or -o DIR)\n");
    childrun missing = rungltf({"game.nds/a/0/7", "m.glb"}, dir.path(""));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tavrik-gltf: game.nds: has no member a/0/7; near it: a/0/1\n");
}

// On a terminal the progress lines are one bar, redrawn in place, with the count; the lines
// written and the failures stay, each on its own line.
TEST(tavrikgltf, progressbaronaterminal)
{
    scratchdir dir;
    dir.write("a.tavrik", modelfile({boxmodel("a")}));
    dir.write("b.tavrik", bytes(10, 0));
    int terminal = -1;
    // forkpty gives the child a terminal as its standard input, output and error, which pipes
    // would not. Both output streams therefore arrive mixed in the one text read below.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child must leave through _exit if anything fails: returning, or a plain exit, would
        // run the test program's own ending a second time. The status 127 then fails the check for
        // 1 in the parent.
        if (chdir(dir.path("").c_str()) != 0) _exit(127);
        execl(TAVRIK_GLTF, TAVRIK_GLTF, "-o", "out", "a.tavrik", "b.tavrik",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string seen;
    char chunk[4096];
    // Read to the end before waiting, since a child that fills the terminal's buffer would block
    // and never exit. When the child's side closes, Linux reports an error here and not an end of
    // file, so a negative result also ends the loop.
    for (ssize_t n; (n = read(terminal, chunk, sizeof chunk)) > 0;)
        seen.append(chunk, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    close(terminal);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Back to the first column, then erase to the end of the line: this is how the bar is redrawn
    // in place.
    const std::string clear = "\r\033[K";
    // The terminal turns each newline written into \r\n, hence the ending looked for here.
    EXPECT_NE(seen.find("out/a.glb: 1 model, 1 mesh, 0 textures\r\n"), std::string::npos) << seen;
    // The bar is 20 cells wide. At 1 of 2 it shows ten '=', the '>' and nine spaces; when done it
    // is 20 '='. The time after the count is matched only as far as "0:0", as the rest varies from
    // run to run.
    EXPECT_NE(seen.find(clear + "tavrik-gltf: [==========>         ] 1/2, 0:0"), std::string::npos)
        << seen;
    EXPECT_NE(seen.find("tavrik-gltf: [2/2] b.tavrik: FAILED: not a model file"), std::string::npos)
        << seen;
    EXPECT_NE(seen.find(clear + "tavrik-gltf: [====================] 2/2: b.tavrik: FAILED\r\n"),
              std::string::npos)
        << seen;
    // A success gets no numbered line of its own on a terminal, only the bar, while the failure of
    // file 2 keeps its "[2/2]" line.
    EXPECT_EQ(seen.find("[1/2]"), std::string::npos) << seen;
}
