// The built tavrik-render --ds: every sample drawn whole, each option changing the picture,
// batch folders, animation frames and sequences, and the lines and status of failures and of
// damaged models and animation files.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>

#include "ds/scene/loadscene.h"
#include "filewriter.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/dsdrawtest.h"
#include "support/dsfixture.h"
#include "support/filestest.h"
#include "support/samples.h"

using namespace tavrik::ds;

namespace
{

childrun renderds(std::vector<std::string> args, const std::string& dir = ".")
{
    args.insert(args.begin(), "--ds");
    return runchild(TAVRIK_RENDER, args, dir);
}

// The picture of `args` on `model`, or an empty one when the run fails.
picture pictureof(const scratchdir& dir, const std::string& model, std::vector<std::string> args)
{
    args.push_back(model);
    args.push_back(dir.path("out.png"));
    childrun r = renderds(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::optional<picture> p = readpicture(dir.path("out.png"));
    return p ? *p : picture{};
}

// Where the offset of the model's stream lies in a file the fixture writer made.
std::size_t streamof(const bytes& file)
{
    std::optional<scene> s = loadfixture(file);
    return s ? s->models[0].source.streamoffset : 0;
}

std::string hexoffset(std::size_t v)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%zx", v);
    return text;
}

// A run tavrik-render refuses: status 1, nothing on standard output, one line.
struct failcase {
    const char* name;
    std::vector<std::string> args;
    std::string line;
};

void expectrefused(std::span<const failcase> cases)
{
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.name);
        childrun f = runchild(TAVRIK_RENDER, c.args);
        EXPECT_EQ(f.status, 1);
        EXPECT_EQ(f.out, "");
        EXPECT_EQ(f.err, "tavrik-render: " + c.line + "\n");
    }
}

} // namespace

TEST(tavrikrenderds, everysampleshowsitsmodelwhole)
{
    TAVRIK_NEED_SAMPLES();
    scratchdir out;
    for (const std::string& name : samplenames()) {
        SCOPED_TRACE(name);
        const std::string file = samplesdir() + "/" + name + ".tavrik";
        tavrik::core::result<scene> s = loadscenefile(file);
        ASSERT_TRUE(s) << s.error().text;
        // Materials that draw no face, or are at alpha 0, show nothing as the games draw them:
        // those models are drawn with culling off and their edges, and need only show.
        bool solid = false;
        for (const scenepolygon& p : s->models[0].polygons) {
            const scenematerial m =
                p.material < 0 ? scenematerial{} : s->models[0].materials.at(p.material);
            solid = solid || ((m.front || m.back) && m.alpha > 0);
        }
        // the rest pose, without the animations beside the model
        std::vector<std::string> args{"--no-anim", name + ".tavrik", out.path(name + ".png")};
        if (!solid) args.insert(args.begin(), {"--no-culling", "--alpha0", "wire"});
        childrun r = renderds(args, samplesdir());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::optional<picture> p = readpicture(out.path(name + ".png"));
        ASSERT_TRUE(p);
        EXPECT_TRUE(borderclear(*p)) << "the model reaches the border";
        EXPECT_GT(drawn(*p), solid ? p->pixels.size() / 50 : 0) << "the model covers too little";
    }
}

TEST(tavrikrenderds, everyoptionchangesthepicture)
{
    scratchdir dir;
    const std::string model = dir.write("m.tavrik", programfixture());
    const picture start = pictureof(dir, model, {});
    ASSERT_EQ(start.width, 512);
    EXPECT_TRUE(borderclear(start));
    const std::vector<std::string> options[] = {
        {"--no-textures"}, {"--no-colours"},  {"--wireframe"},    {"--no-culling"},
        {"--filter"},      {"--no-lighting"}, {"--rotx", "-20"},  {"--roty", "30"},
        {"--zoom", "2"},   {"--model", "1"},  {"--hide", "mat1"}, {"--light", "0:0,0,-1:31,0,0"}};
    for (const auto& o : options) {
        SCOPED_TRACE(o[0]);
        picture p = pictureof(dir, model, o);
        EXPECT_EQ(p.width, 512);
        EXPECT_TRUE(p.pixels != start.pixels);
    }
    // the default factor is 1, whatever tavrik's own distance; the default lights, from the
    // camera at 20
    EXPECT_TRUE(pictureof(dir, model, {"--zoom", "1"}).pixels == start.pixels);
    EXPECT_TRUE(pictureof(dir, model, {"--light", "0:0,0,-2:20,20,20"}).pixels == start.pixels);
    picture small = pictureof(dir, model, {"--size", "300x200"});
    EXPECT_EQ(small.width, 300);
    EXPECT_EQ(small.height, 200);
    EXPECT_TRUE(borderclear(small));
}

// --hide leaves parts out of every model drawn that has them; a name that none has gets one
// line, in one picture or a batch, and the picture is drawn as without it.
TEST(tavrikrenderds, hidingparts)
{
    scratchdir dir;
    const std::string a = dir.write("a.tavrik", programfixture());
    const std::string b = dir.write("b.tavrik", damagedfixture(false));
    std::filesystem::create_directory(dir.path("out"));
    const std::string png = dir.path("out.png");
    const std::string unknown = "tavrik-render: --hide 'sky': no model drawn has a node or "
                                "material of that name\n";
    const picture plain = pictureof(dir, a, {});
    childrun r = renderds({"--hide", "sky", a, png});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, unknown);
    std::optional<picture> p = readpicture(png);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->pixels == plain.pixels);
    // a material and a node that the model has, framed over every frame: no line
    r = renderds({"--hide", "mat2", "--hide", "node", "--fit", "all", a, png});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // in a batch the line comes once, after the files' lines
    r = renderds({"--hide", "sky", "--hide", "mat1", a, b, dir.path("out")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.ends_with(unknown)) << r.err;
    EXPECT_EQ(r.err.find("'sky'"), r.err.rfind("'sky'")) << r.err;
    std::optional<picture> hidden = readpicture(dir.path("out/a.png"));
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(hidden->pixels == pictureof(dir, a, {"--hide", "mat1"}).pixels);
    EXPECT_TRUE(hidden->pixels != plain.pixels);

    const failcase cases[] = {
        {"hide without --ds", {"--hide", "mat1", a, png}, "--hide applies only with --ds"},
        {"fit without --ds", {"--fit", "all", a, png}, "--fit applies only with --ds"},
        {"an empty name", {"--ds", "--hide", "", a, png}, "--hide needs a node or material name"},
        {"fit to what",
         {"--ds", "--fit", "some", a, png},
         "--fit needs 'rest' or 'all', not 'some'"},
    };
    expectrefused(cases);
}

TEST(tavrikrenderds, batchpicturesequalsinglepictures)
{
    scratchdir dir;
    const std::string a = dir.write("a.tavrik", programfixture());
    const std::string b = dir.write("b.tavrik", damagedfixture(false));
    std::filesystem::create_directory(dir.path("out"));
    childrun r = renderds({"--roty", "10", a, b, dir.path("out")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("[2/2] " + b + " -> "), std::string::npos) << r.err;
    for (const std::string& f : {a, b}) {
        SCOPED_TRACE(f);
        const std::string name = std::filesystem::path(f).stem().string() + ".png";
        std::optional<picture> batch = readpicture(dir.path("out/" + name));
        ASSERT_TRUE(batch);
        EXPECT_TRUE(batch->pixels == pictureof(dir, f, {"--roty", "10"}).pixels);
    }
}

TEST(tavrikrenderds, damagedandfailingfiles)
{
    scratchdir dir;
    const bytes drawn = damagedfixture(false), nothing = damagedfixture(true);
    const std::string damaged = dir.write("damaged.tavrik", drawn);
    const std::string empty = dir.write("empty.tavrik", nothing);
    const std::string good = dir.write("good.tavrik", programfixture());
    const std::string png = dir.path("out.png");

    // a damaged model shows what was built before the damage, with one line
    childrun r = renderds({damaged, png});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tavrik-render: " + damaged + ": model 0 'm': damaged at byte " +
                         hexoffset(streamof(drawn) + 8) +
                         ": render command stream: unknown code 1f\n");
    std::optional<picture> p = readpicture(png);
    ASSERT_TRUE(p);
    EXPECT_GT(::drawn(*p), 0u);

    const failcase cases[] = {
        {"nothing to draw",
         {"--ds", empty, png},
         empty + ": nothing to draw: model 0 'm': damaged at byte " +
             hexoffset(streamof(nothing) + 8) + ": render command stream: unknown code 1f"},
        {"no such model",
         {"--ds", "--model", "2", good, png},
         good + ": has 2 models, so no model 2"},
        {"missing file",
         {"--ds", dir.path("none.tavrik"), png},
         dir.path("none.tavrik") + ": cannot be read: No such file or directory"},
        {"not a model file",
         {"--ds", png, dir.path("x.png")},
         png + ": not a model file (it does not start with BMD0)"},
        {"an option of tavrik's view",
         {"--ds", "--poly", "0", good, png},
         "--poly does not apply with --ds"},
        {"lighting without --ds",
         {"--no-lighting", good, png},
         "--no-lighting applies only with --ds"},
        {"a light without --ds",
         {"--light", "0:0,0,-1:31,31,31", good, png},
         "--light applies only with --ds"},
        {"alpha 0 without --ds",
         {"--alpha0", "wire", good, png},
         "--alpha0 applies only with --ds"},
        {"alpha 0 drawn as what",
         {"--ds", "--alpha0", "wires", good, png},
         "--alpha0 needs 'hidden' or 'wire', not 'wires'"},
    };
    expectrefused(cases);
    // a light's number, direction and colour, each out of its range or missing
    std::vector<failcase> lights;
    for (const char* light :
         {"4:0,0,-1:31,31,31", "0:0,0,0:31,31,31", "0:0,0,-1:32,0,0", "0:0,0:31,31,31",
          "0:0,0,-1:31,31,31:0", "a:0,0,-1:31,31,31", "0:0,0,nan:31,31,31"})
        lights.push_back({light,
                          {"--ds", "--light", light, good, png},
                          std::string("--light needs N:X,Y,Z:R,G,B: a light N from 0 to 3, the "
                                      "direction X,Y,Z it shines in (view space, the camera "
                                      "looking along negative Z; not 0,0,0) and its colour "
                                      "R,G,B, each 0 to 31, not '") +
                              light + "'"});
    expectrefused(lights);
}

TEST(tavrikrenderds, animationframes)
{
    scratchdir dir;
    const std::string model = dir.write("m.tavrik", programfixture());
    const std::string slides = dir.write("a.nsbca", slidefile({slide{}, slide{"a", 20, 0, 0.1f}}));
    const std::string fade = dir.write("a.nsbma", fadefile("a", "mat1", 10));
    const picture still = pictureof(dir, model, {"--no-anim"});
    // without --anim the animation files beside the model play
    EXPECT_TRUE(pictureof(dir, model, {}).pixels != still.pixels);

    // one picture per frame of the sequence, each the picture of that frame alone
    childrun r = renderds(
        {"--anim", slides, "--anim", fade, "--frames", "0:12:3", model, dir.path("f%d.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<picture> frames;
    for (int f = 0; f <= 12; f += 3) {
        SCOPED_TRACE("frame " + std::to_string(f));
        std::optional<picture> p = readpicture(dir.path("f" + std::to_string(f) + ".png"));
        ASSERT_TRUE(p);
        EXPECT_TRUE(
            p->pixels ==
            pictureof(dir, model, {"--anim", slides, "--anim", fade, "--frame", std::to_string(f)})
                .pixels);
        frames.push_back(*p);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("f1.png")));
    EXPECT_TRUE(frames[0].pixels != still.pixels);
    EXPECT_TRUE(frames[1].pixels != frames[0].pixels);
    EXPECT_TRUE(frames[3].pixels != frames[1].pixels);
    // --frame 0 is the default; --joint picks among the joint animations that apply
    EXPECT_TRUE(pictureof(dir, model, {"--anim", slides, "--anim", fade}).pixels ==
                frames[0].pixels);
    const picture second =
        pictureof(dir, model, {"--anim", slides, "--joint", "1", "--frame", "3"});
    EXPECT_TRUE(second.pixels != pictureof(dir, model, {"--anim", slides, "--frame", "3"}).pixels);
    EXPECT_TRUE(second.pixels != pictureof(dir, model, {"--anim", slides, "--joint", "1"}).pixels);
}

// A picture is never written over a file the run reads: an animation file given that bears the
// picture's name is left as it was.
TEST(tavrikrenderds, neverwritesoveranimationgiven)
{
    scratchdir dir;
    const std::string model = dir.write("m.tavrik", programfixture());
    const bytes slides = slidefile({slide{}, slide{"a", 20, 0, 0.1f}});
    const std::string anim = dir.write("a.png", slides);
    childrun r = renderds({"--anim", anim, model, anim});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavrik-render: " + model + ": cannot write " + anim + ": it is " + anim +
                         ", which this run reads\n");
    EXPECT_EQ(readback(anim), slides);
}

TEST(tavrikrenderds, animationfilesthatcannotplay)
{
    scratchdir dir;
    const std::string model = dir.write("m.tavrik", programfixture());
    const std::string slides = dir.write("a.nsbca", slidefile({slide{}}));
    const std::string png = dir.path("out.png");
    const std::string damaged = dir.write("d.nsbca", damagedslidefile());
    const std::string other = dir.write("z.nsbma", fadefile("z", "glass", 4));

    // a damaged animation is left out and the rest plays; so does a file that plays on nothing
    childrun r = renderds({"--anim", damaged, "--anim", other, model, png});
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> lines = splitlines(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0].rfind("tavrik-render: " + damaged + ": animation 'broken' at 0x", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1], "tavrik-render: " + model + ": no animation of " + other +
                            " plays on a model of this file");
    EXPECT_TRUE(readpicture(png));

    const failcase cases[] = {
        {"missing animation file",
         {"--ds", "--anim", dir.path("none.nsbca"), model, png},
         dir.path("none.nsbca") + ": cannot be read: No such file or directory"},
        {"not an animation file",
         {"--ds", "--anim", model, model, png},
         model + ": is a model file, not an animation file"},
        {"no such joint animation",
         {"--ds", "--anim", slides, "--joint", "1", model, png},
         model + ": model 0 'a' plays 1 joint animation, so no joint animation 1"},
        {"a sequence without %d",
         {"--ds", "--frames", "0:3", model, png},
         "with --frames the picture name must hold %d once (or with a width, %05d), for the "
         "frame number, or end in .webp: '" +
             png + "'"},
        {"a sequence with %d twice",
         {"--ds", "--frames", "0:3", model, dir.path("%d-%d.png")},
         "with --frames the picture name must hold %d once (or with a width, %05d), for the "
         "frame number, or end in .webp: '" +
             dir.path("%d-%d.png") + "'"},
        {"a sequence into a folder",
         {"--ds", "--frames", "0:3", model, dir.path("")},
         "--frames draws one model file into pictures named by a name holding %d, or into one "
         ".webp animation"},
        {"a sequence not of pictures",
         {"--ds", "--frames", "0:3", model, dir.path("out%d.bmp")},
         "the picture name must end in .png (or .webp): '" + dir.path("out%d.bmp") + "'"},
        {"frames backwards",
         {"--ds", "--frames", "5:2", model, dir.path("%d.png")},
         "--frames needs frames A:B or A:B:S, with A <= B and a step S of 1 or more, not '5:2'"},
        {"step 0",
         {"--ds", "--frames", "0:4:0", model, dir.path("%d.png")},
         "--frames needs frames A:B or A:B:S, with A <= B and a step S of 1 or more, not "
         "'0:4:0'"},
        {"frame and frames",
         {"--ds", "--frame", "1", "--frames", "0:3", model, dir.path("%d.png")},
         "--frame and --frames exclude each other"},
        {"negative frame",
         {"--ds", "--frame", "-1", model, png},
         "--frame needs a frame of 0 or more, not '-1'"},
        {"animation without --ds", {"--anim", slides, model, png}, "--anim applies only with --ds"},
        {"frame without --ds", {"--frame", "2", model, png}, "--frame applies only with --ds"},
    };
    expectrefused(cases);
}

TEST(tavrikrenderds, sampleanimations)
{
    TAVRIK_NEED_SAMPLES();
    scratchdir out;
    struct samplecase {
        const char* name;
        std::vector<std::string> files;
        std::size_t warnings; // what the animations drive that the model lacks
    };
    const samplecase cases[] = {
        {"phoenix", {"phoenix.nsbca", "phoenix.nsbta", "phoenix.nsbma", "phoenix.nsbtp"}, 6},
        {"dragon", {"dragon.nsbca", "dragon.nsbta"}, 0},
    };
    for (const samplecase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        for (const std::string& f : c.files)
            args.insert(args.end(), {"--anim", f});
        args.insert(args.end(), {"--frames", "0:90:45", std::string(c.name) + ".tavrik",
                                 out.path(std::string(c.name) + "%d.png")});
        childrun r = renderds(args, samplesdir());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = splitlines(r.err);
        EXPECT_EQ(lines.size(), c.warnings) << r.err;
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind("tavrik-render: " + std::string(c.name) + ".tavrik: ", 0), 0u);
        std::vector<picture> frames;
        for (int f : {0, 45, 90}) {
            std::optional<picture> p =
                readpicture(out.path(std::string(c.name) + std::to_string(f) + ".png"));
            ASSERT_TRUE(p);
            EXPECT_GT(drawn(*p), 0u);
            frames.push_back(*p);
        }
        EXPECT_TRUE(frames[0].pixels != frames[1].pixels);
        EXPECT_TRUE(frames[1].pixels != frames[2].pixels);
    }
}

// The models of a ROM image and an archive drawn to mirrored paths, a picture name taken once
// (NAME-2 after it), the same pictures and lines with one job as with several.
TEST(tavrikrenderds, containers)
{
    scratchdir dir;
    const bytes model = programfixture();
    wrom rom;
    rom.root = {wfolder("d", {wfile("m", model), wfile("m.tavrik", lz10(model))}),
                wfile("a.narc", writenarc({model, bytes{1, 2, 3}, model}))};
    dir.write("game.nds", writerom(rom));
    std::string first;
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const std::string out = dir.path(std::string("out") + jobs);
        childrun r = renderds({"--jobs", jobs, "-o", out, "game.nds"}, dir.path(""));
        EXPECT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = splitlines(r.err);
        ASSERT_EQ(lines.size(), 4u) << r.err;
        EXPECT_EQ(lines[0], "tavrik-render: [1/4] game.nds/d/m -> " + out + "/game/d/m.png");
        EXPECT_EQ(lines[1], "tavrik-render: [2/4] game.nds/d/m.tavrik -> " + out +
                                "/game/d/m-2.png, as " + out +
                                "/game/d/m.png was written for an earlier file");
        std::optional<picture> a = readpicture(out + "/game/a.narc/0_a.png");
        std::optional<picture> b = readpicture(out + "/game/a.narc/2_a.png");
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(a->pixels == b->pixels);
        const std::string bytes = readtextfile(out + "/game/d/m-2.png");
        if (first.empty()) first = bytes;
        EXPECT_EQ(bytes, first);
    }
    // --jobs and -o are of the DS view
    childrun classic = runchild(TAVRIK_RENDER, {"-o", "x", "game.nds"}, dir.path(""));
    EXPECT_EQ(classic.status, 1);
    EXPECT_EQ(classic.err, "tavrik-render: --output applies only with --ds\n");
}

// lobby's models take their textures from the texture files of their archive: each picture
// differs from the one drawn without textures, but the one whose texture is found nowhere.
TEST(tavrikrenderds, texturesofthearchive)
{
    TAVRIK_NEED_SAMPLES();
    scratchdir dir;
    const std::string lobby = samplesdir() + "/lobby.narc";
    childrun with = renderds({"--size", "64", "-o", dir.path("with"), lobby});
    EXPECT_EQ(with.status, 0) << with.err;
    childrun without =
        renderds({"--size", "64", "--no-textures", "-o", dir.path("without"), lobby});
    EXPECT_EQ(without.status, 0) << without.err;
    int differ = 0, same = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path("with/lobby"))) {
        std::optional<picture> a = readpicture(e.path().string());
        std::optional<picture> b =
            readpicture(dir.path("without/lobby/" + e.path().filename().string()));
        ASSERT_TRUE(a && b) << e.path();
        (a->pixels == b->pixels ? same : differ) += 1;
    }
    EXPECT_EQ(differ, 16);
    EXPECT_EQ(same, 1); // 130_swing, whose texture 'signal' is in none of the files
    EXPECT_NE(with.err.find("lobby.narc/130: model 0 'swing': found nowhere: texture 'signal'"),
              std::string::npos);
}
