// The built tavrik-import on glTF models: its lines, the model file and the joint animation file
// it writes and what --no-textures and --no-anim leave out, and its refusals, one line each
// with nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/filebytes.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/dsfixture.h"

namespace fs = std::filesystem;

namespace
{

childrun run(const char* program, const scratchdir& d, const std::vector<std::string>& args)
{
    return runchild(program, args, d.path(""), {}, childinput::devnull, 60);
}

// The example and a fixture with a joint animation of its name, exported by tavrik-gltf.
void exports(const scratchdir& d)
{
    const childrun a = run(TAVRIK_GLTF, d, {TAVRIK_SOURCE "/examples/example.tavrik", "house.glb"});
    ASSERT_EQ(a.status, 0) << a.err;
    d.write("m.tavrik", fixturefile({fixturemodel{}}));
    d.write("m.nsbca", slidefile({slide{"m"}}));
    const childrun b = run(TAVRIK_GLTF, d, {"m.tavrik", "--anim", "m.nsbca", "m.glb"});
    ASSERT_EQ(b.status, 0) << b.err;
}

std::size_t blocks(const std::string& path)
{
    tavrik::core::result<std::vector<std::uint8_t>> b = tavrik::core::readfile(path);
    return b && b->size() > 16 ? (*b)[14] : 0;
}

} // namespace

// The example comes back as it was: its lines, and tavrik-scene's counts agreeing with its
// header.
TEST(tavrikimportmodel, writes)
{
    scratchdir d;
    exports(d);
    const childrun r = run(TAVRIK_IMPORT, d, {"house.glb", "-o", "back.tavrik"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = splitlines(r.out);
    ASSERT_EQ(lines.size(), 7u) << r.out;
    EXPECT_EQ(lines[0], "house.glb: image 0 'brick': texture 'brick' 16x16 16-colour, exact");
    EXPECT_EQ(lines[5], "back.tavrik: model 'house': 3 nodes, 5 materials, 5 polygons, "
                        "38 vertices, 6 triangles, 7 quads, position scale 1");
    // two of the textures share one palette, as the example's do
    EXPECT_EQ(lines[6], "back.tavrik: 1 model, 5 textures, 4 palettes, " +
                            std::to_string(fs::file_size(d.path("back.tavrik"))) + " bytes");
    EXPECT_EQ(blocks(d.path("back.tavrik")), 2u);
    EXPECT_FALSE(fs::exists(d.path("back.nsbca")));
    const childrun scene = run(TAVRIK_SCENE, d, {"back.tavrik"});
    ASSERT_EQ(scene.status, 0) << scene.err;
    EXPECT_NE(scene.out.find("  counted: 38 vertices, 6 triangles, 7 quads\n"
                             "  header: 38 vertices, 6 triangles, 7 quads\n"),
              std::string::npos)
        << scene.out;
}

// A model with a joint animation: the animation file beside the model, unless --no-anim;
// --no-textures writes the model block alone.
TEST(tavrikimportmodel, animationsandtextures)
{
    scratchdir d;
    exports(d);
    const childrun r = run(TAVRIK_IMPORT, d, {"m.glb", "-o", "out/back.tavrik"});
    ASSERT_EQ(r.status, 1) << "out/ is no folder yet";
    fs::create_directories(d.path("out"));
    const childrun ok = run(TAVRIK_IMPORT, d, {"m.glb", "-o", "out/back.tavrik"});
    ASSERT_EQ(ok.status, 0) << ok.err;
    const std::vector<std::string> lines = splitlines(ok.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "out/back.nsbca: 1 joint animation, " +
                                std::to_string(fs::file_size(d.path("out/back.nsbca"))) + " bytes");
    const childrun scene = run(TAVRIK_SCENE, d, {"out/back.tavrik", "out/back.nsbca"});
    EXPECT_NE(scene.out.find("  joint 'm' in out/back.nsbca: 10 frames, plays on model 0 'm' by "
                             "name"),
              std::string::npos)
        << scene.out;

    const childrun bare =
        run(TAVRIK_IMPORT, d, {"house.glb", "--no-textures", "--no-anim", "-o", "bare.tavrik"});
    ASSERT_EQ(bare.status, 0) << bare.err;
    EXPECT_EQ(blocks(d.path("bare.tavrik")), 1u);
    EXPECT_EQ(splitlines(bare.out).back(),
              "bare.tavrik: 1 model, 0 textures, 0 palettes, " +
                  std::to_string(fs::file_size(d.path("bare.tavrik"))) + " bytes");
    const childrun still = run(TAVRIK_IMPORT, d, {"m.glb", "--no-anim", "-o", "still.tavrik"});
    ASSERT_EQ(still.status, 0) << still.err;
    EXPECT_FALSE(fs::exists(d.path("still.nsbca")));
}

// Each refusal is one line on standard error, status 1, and nothing written.
TEST(tavrikimportmodel, refusals)
{
    scratchdir d;
    exports(d);
    d.write("broken.glb", bytes{'g', 'l', 'T', 'F', 2, 0, 0, 0, 9, 9});
    d.write("a.png", bytes{});
    struct refusal {
        const char* name;
        std::vector<std::string> args;
        std::string line;
    };
    const refusal cases[] = {
        {"over the input",
         {"m.glb", "-o", "m.glb"},
         "tavrik-import: m.glb: is the glTF file: -o must name another file"},
        {"its animation file over the input", {"m.glb", "-o", "m.nsbca.tavrik"}, ""},
        {"two models",
         {"m.glb", "house.glb", "-o", "x.tavrik"},
         "tavrik-import: a glTF model is imported alone: give one .glb or .gltf file"},
        {"a texture format",
         {"m.glb", "--format", "4x4", "-o", "x.tavrik"},
         "tavrik-import: --format is for PNG images: a model's textures take the formats its "
         "glTF file names, or the encoder's choice"},
        {"--no-anim with images",
         {"a.png", "--no-anim", "-o", "x.nsbtx"},
         "tavrik-import: --no-anim is for a glTF model"},
        {"no glTF", {"broken.glb", "-o", "x.tavrik"}, ""},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const childrun r = run(TAVRIK_IMPORT, d, c.args);
        if (c.line.empty() && std::string(c.name).starts_with("its")) {
            EXPECT_EQ(r.status, 0) << r.err; // m.nsbca.nsbca is another name
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> lines = splitlines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        if (!c.line.empty())
            EXPECT_EQ(lines[0], c.line);
        else
            EXPECT_EQ(lines[0].rfind("tavrik-import: broken.glb: ", 0), 0u) << lines[0];
        EXPECT_FALSE(fs::exists(d.path("x.tavrik")));
    }
    // an animation file that cannot be written takes the model file with it
    fs::create_directory(d.path("y.nsbca"));
    const childrun r = run(TAVRIK_IMPORT, d, {"m.glb", "-o", "y.tavrik"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("tavrik-import: y.nsbca: cannot be written: ", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(d.path("y.tavrik")));
    // nor is a file that a .gltf names written over
    ASSERT_EQ(run(TAVRIK_GLTF, d, {TAVRIK_SOURCE "/examples/example.tavrik", "h.gltf"}).status, 0);
    const std::uintmax_t size = fs::file_size(d.path("h.bin"));
    const childrun over = run(TAVRIK_IMPORT, d, {"h.gltf", "-o", "h.bin"});
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(over.err,
              "tavrik-import: h.bin: cannot be written: it is ./h.bin, which this run reads\n");
    EXPECT_EQ(fs::file_size(d.path("h.bin")), size);
}
