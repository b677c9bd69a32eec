// The built tavrik-render --ds: every sample drawn whole, each option changing the picture,
// batch folders, and the lines and status of failures and damaged models.
#include <gtest/gtest.h>

#include <filesystem>

#include "dsdrawtest.h"
#include "dsfixture.h"
#include "scene/loadscene.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/samples.h"

namespace
{

// Runs the renderer as a child process and judges it from outside, by exit status, error text and
// the PNG it leaves. renderds() puts --ds before the given arguments; pictureof() adds the model
// and a fixed output name, then decodes the result. The tests take samples or write fixture models
// to a scratch folder, and compare pictures with a baseline or with each other. Expected damage
// offsets are computed: streamof() loads the same bytes through the scene loader and hexoffset()
// formats the sum as the program prints it.
childrun renderds(std::vector<std::string> args, const std::string& dir = ".")
{
    args.insert(args.begin(), "--ds");
    return runchild(TAVRIK_RENDER, args, dir);
}

// The picture of `args` on `model`, or an empty one when the run fails.
picture pictureof(const scratchdir& dir, const std::string& model, std::vector<std::string> args)
{
    // Options go before the two file names. Every call with the same folder reuses out.png, so the
    // picture is decoded before another run replaces it.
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

// Lower-case hex without padding, to match the program's message: 424 gives "0x1a8".
std::string hexoffset(std::size_t v)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%zx", v);
    return text;
}

} // namespace

TEST(tavrikrenderds, everysampleshowsitsmodelwhole)
{
    TAVRIK_NEED_SAMPLES();
    scratchdir out;
    for (const std::string& name : samplenames()) {
        SCOPED_TRACE(name);
        const std::string file = samplesdir() + "/" + name + ".tavrik";
        std::string error;
        std::optional<scene> s = loadscenefile(file, error);
        ASSERT_TRUE(s) << error;
        // Materials that draw no face, or only lines (alpha 0), show nothing or little as on
        // the DS: those models are drawn with culling off and need only show.
        bool solid = false;
        for (const scenepolygon& p : s->models[0].polygons) {
            // A negative index means the polygon has no material and takes the defaults. One
            // polygon with a drawn side and alpha above 0 is enough to make the model solid.
            const scenematerial m =
                p.material < 0 ? scenematerial{} : s->models[0].materials.at(p.material);
            solid = solid || ((m.front || m.back) && m.alpha > 0);
        }
        // The model is named relative to samplesdir(), so the child has to run in that folder.
        std::vector<std::string> args{name + ".tavrik", out.path(name + ".png")};
        if (!solid) args.insert(args.begin(), "--no-culling");
        childrun r = renderds(args, samplesdir());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::optional<picture> p = readpicture(out.path(name + ".png"));
        ASSERT_TRUE(p);
        EXPECT_TRUE(borderclear(*p)) << "the model reaches the border";
        // A solid model must cover more than a fiftieth of the picture; for the others a single
        // drawn pixel is enough.
        EXPECT_GT(drawn(*p), solid ? p->pixels.size() / 50 : 0) << "the model covers too little";
    }
}

TEST(tavrikrenderds, everyoptionchangesthepicture)
{
    scratchdir dir;
    const std::string model = dir.write("m.tavrik", programfixture());
    const picture start = pictureof(dir, model, {});
    // This has to stop the test: an empty baseline would differ from every picture below and let
    // each option pass.
    ASSERT_EQ(start.width, 512);
    EXPECT_TRUE(borderclear(start));
    const std::vector<std::string> options[] = {
        {"--no-textures"}, {"--no-colours"},  {"--wireframe"},  {"--no-culling"}, {"--filter"},
        {"--no-lighting"}, {"--rotx", "-20"}, {"--roty", "30"}, {"--zoom", "2"},  {"--model", "1"}};
    for (const auto& o : options) {
        SCOPED_TRACE(o[0]);
        picture p = pictureof(dir, model, o);
        // The width check keeps an empty picture from a failed run from counting as a change.
        EXPECT_EQ(p.width, 512);
        EXPECT_TRUE(p.pixels != start.pixels);
    }
    // the default factor is 1, whatever tavrik's own distance
    EXPECT_TRUE(pictureof(dir, model, {"--zoom", "1"}).pixels == start.pixels);
    picture small = pictureof(dir, model, {"--size", "300x200"});
    EXPECT_EQ(small.width, 300);
    EXPECT_EQ(small.height, 200);
    EXPECT_TRUE(borderclear(small));
}

TEST(tavrikrenderds, batchpicturesequalsinglepictures)
{
    scratchdir dir;
    const std::string a = dir.write("a.tavrik", programfixture());
    const std::string b = dir.write("b.tavrik", damagedfixture(false));
    std::filesystem::create_directory(dir.path("out"));
    // The second file is damaged but still draws something, so the batch is expected to end with
    // status 0.
    childrun r = renderds({"--roty", "10", a, b, dir.path("out")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("[2/2] " + b + " -> "), std::string::npos) << r.err;
    for (const std::string& f : {a, b}) {
        SCOPED_TRACE(f);
        const std::string name = std::filesystem::path(f).stem().string() + ".png";
        std::optional<picture> batch = readpicture(dir.path("out/" + name));
        ASSERT_TRUE(batch);
        // pictureof() writes to out.png beside the models, not into out/, so the single runs leave
        // the batch pictures alone.
        EXPECT_TRUE(batch->pixels == pictureof(dir, f, {"--roty", "10"}).pixels);
    }
}

TEST(tavrikrenderds, damagedandfailingfiles)
{
    scratchdir dir;
    // The local name `drawn` hides the pixel-counting function, which is why that is called as
    // ::drawn below.
    const bytes drawn = damagedfixture(false), nothing = damagedfixture(true);
    const std::string damaged = dir.write("damaged.tavrik", drawn);
    const std::string empty = dir.write("empty.tavrik", nothing);
    const std::string good = dir.write("good.tavrik", programfixture());
    const std::string png = dir.path("out.png");

    // a damaged model shows what was built before the damage, with one line
    childrun r = renderds({damaged, png});
    EXPECT_EQ(r.status, 0);
    // The unknown code is the ninth byte of the stream, hence the 8 added to the stream's start: a
    // stream at 0x1a0 would be reported at 0x1a8.
    EXPECT_EQ(r.err, "tavrik-render: " + damaged + ": model 0 'm': damaged at byte " +
                         hexoffset(streamof(drawn) + 8) +
                         ": render command stream: unknown code 1f\n");
    std::optional<picture> p = readpicture(png);
    ASSERT_TRUE(p);
    EXPECT_GT(::drawn(*p), 0u);

    struct failcase {
        const char* name;
        std::vector<std::string> args;
        std::string line;
    };
    // The "not a model file" case reads the PNG written by the run above as its model, so that run
    // must come first. The fixture has models 0 and 1, which makes 2 the first number refused.
    const failcase cases[] = {
        {"nothing to draw",
         {"--ds", empty, png},
         empty + ": nothing to draw: model 0 'm': damaged at byte " +
             hexoffset(streamof(nothing) + 8) + ": render command stream: unknown code 1f"},
        {"no such model",
         {"--ds", "--model", "2", good, png},
         good + ": has 2 model(s), so no model 2"},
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
    };
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.name);
        // Called directly rather than through renderds(), which would add --ds and spoil the case
        // that must run without it.
        childrun f = runchild(TAVRIK_RENDER, c.args);
        EXPECT_EQ(f.status, 1);
        EXPECT_EQ(f.out, "");
        EXPECT_EQ(f.err, "tavrik-render: " + c.line + "\n");
    }
}
