// The built tavrik-scene: the line forms other tools read, the vertex lines, --json, and the exit
// status with its one message for each kind of failure.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "animwriter.h"
#include "displaylist.h"
#include "filewriter.h"
#include "support/capture.h"
#include "support/childprocess.h"

namespace
{

childrun runscene(const std::vector<std::string>& args)
{
    return runchild(TAVRIK_SCENE, args, ".", {}, childinput::devnull, 30);
}

const std::string example = std::string(TAVRIK_SOURCE) + "/examples/example.tavrik";

bool hasline(const std::string& text, const std::string& line)
{
    std::vector<std::string> lines = splitlines(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A model of one node and one material drawing one triangle, with the render code `code`.
wmodel triangle(const std::string& name, const std::string& node, const std::string& material,
                std::vector<std::uint8_t> code)
{
    wmodel m;
    m.name = name;
    m.objs = {{node, 7}};
    m.objs[0].dsfields = true;
    m.mats = {{material}};
    m.polys = {{"p", packcommands({gbegin(0), gvertex(0, 0, 0), gvertex(1, 0, 0), gvertex(0, 1, 0),
                                   gend()})}};
    m.code = std::move(code);
    return m;
}

// A walk of 30 frames for one node that changes nothing, and a glow of 12 frames for the
// materials "metal" and "glass".
wjoint walkanim()
{
    wjoint walk;
    walk.frames = 30;
    wnode arm;
    arm.flags = 0x0002 | 0x0040 | 0x0200; // translation zero, rotation none, scale one
    walk.nodes = {arm};
    return walk;
}

wmatanim glowanim()
{
    wmatanim glow;
    glow.frames = 12;
    glow.mats = {{"metal", {}}, {"glass", {}}};
    for (wcolmat& c : glow.mats)
        for (wcolpart& p : c.parts)
            p.word = 1u << 29 | 31;
    return glow;
}

} // namespace

TEST(tavrikscene, lineforms)
{
    childrun r = runscene({example});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(splitlines(r.out).front(), "model 0 'house'");
    for (const char* line : {"  counted: 38 vertices, 6 triangles, 7 quads",
                             "  header: 38 vertices, 6 triangles, 7 quads",
                             "  box: (-1.0928402, -0.375, -1.0928402) to (1.0928402, 0.6298828, "
                             "1.0928402)",
                             "  header box: (-1.0927734, -0.375, -1.0927734) to (1.0927734, "
                             "0.6298828, 1.0927734)"})
        EXPECT_TRUE(hasline(r.out, line)) << line << "\n" << r.out;

    childrun v = runscene({"--vertices", example});
    EXPECT_EQ(v.status, 0);
    std::vector<std::string> lines = splitlines(v.out);
    auto first = std::find_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return l.rfind("v ", 0) == 0; });
    EXPECT_EQ(std::count_if(first, lines.end(),
                            [](const std::string& l) { return l.rfind("v ", 0) == 0; }),
              38);
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(*first,
              "v -0.6829834 -0.375 0.1829834"); // the walls' first corner, turned 30 degrees
}

// A count that differs from the header's is shown as such, and is no failure.
TEST(tavrikscene, countsdifferfromtheheader)
{
    wmodel m = triangle("m", "n", "mat", {0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x01});
    m.stats = {4, 1, 1, 0};
    scratchdir dir;
    childrun r = runscene({dir.write("m.tavrik", writebmd0({writemdl0({m})}))});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(hasline(r.out, "  the counts differ from the header's")) << r.out;
}

// Draws that the stream stores as hidden are counted apart, and with them the counts add up to
// the header's; a sum that does not is still shown as differing.
TEST(tavrikscene, hiddencounts)
{
    wmodel m = triangle("m", "n", "mat",
                        {0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x02, 0, 0, 0x05, 0, 0x05, 0, 0x01});
    struct countcase {
        const char* name;
        wstats stats;
        bool differ;
    };
    const countcase cases[] = {{"the sum is the header's", {9, 3, 3, 0}, false},
                               {"the drawn ones are", {3, 1, 1, 0}, true}};
    for (const countcase& c : cases) {
        SCOPED_TRACE(c.name);
        m.stats = c.stats;
        scratchdir dir;
        childrun r = runscene({dir.write("m.tavrik", writebmd0({writemdl0({m})}))});
        EXPECT_EQ(r.status, 0);
        const std::vector<std::string> lines = splitlines(r.out);
        auto counted =
            std::find(lines.begin(), lines.end(), "  counted: 3 vertices, 1 triangles, 0 quads");
        ASSERT_NE(counted, lines.end()) << r.out;
        ASSERT_NE(counted + 1, lines.end());
        EXPECT_EQ(counted[1], "  hidden: 6 vertices, 2 triangles, 0 quads");
        EXPECT_TRUE(hasline(r.out, "  polygons drawn: 1"));
        EXPECT_EQ(hasline(r.out, "  the counts differ from the header's"), c.differ) << r.out;
        // the same in the JSON document
        childrun j = runscene({"--json", "--vertices", dir.path("m.tavrik")});
        const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(j.out);
        const nlohmann::ordered_json& model = doc["models"][0];
        EXPECT_EQ(model["hidden"].dump(), R"({"vertices":6,"triangles":2,"quads":0})");
        EXPECT_EQ(model["countsdiffer"], c.differ);
        EXPECT_EQ(model["polygons"].size(), 1u);
        EXPECT_EQ(model["vertices"].size(), 3u);
    }
}

TEST(tavrikscene, failures)
{
    scratchdir dir;
    wmodel m;
    m.name = "broken";
    m.objs = {{"n", 7}};
    m.objs[0].dsfields = true;
    m.mats = {{"mat"}};
    m.polys = {{"p", {}}};
    m.code = {0x06, 0, 0, 0, 0x1F};
    const std::string damaged = dir.write("damaged.tavrik", writebmd0({writemdl0({m})}));
    const std::string notmodel = dir.write("texture.nsbtx", writebtx0(writetex0({})));
    struct failcase {
        std::vector<std::string> args;
        std::string err;
        bool summary; // the models that were built are printed all the same
    };
    const failcase cases[] = {
        {{dir.path("missing.tavrik")},
         "tavrik-scene: " + dir.path("missing.tavrik") +
             ": cannot be read: No such file or directory\n",
         false},
        {{notmodel},
         "tavrik-scene: " + notmodel +
             ": is a texture file, not a model file: give it after a model file\n",
         false},
        {{damaged},
         "tavrik-scene: " + damaged +
             ": model 0 'broken': damaged at byte 0xb4: render command stream: unknown code 1f\n",
         true},
        {{}, "tavrik-scene: MODEL is required (--help lists the options)\n", false},
        // a file that never ends is refused at the size bound, not read until memory runs out
        {{"/dev/zero"}, "tavrik-scene: /dev/zero: cannot be read: larger than 128 MiB\n", false},
    };
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.err);
        childrun r = runscene(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out.rfind("model 0 'broken'", 0) == 0, c.summary) << r.out;
    }
    childrun help = runscene({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tavrik-scene"), std::string::npos);
}

// A model without a texture block takes its textures from the texture file that holds the
// most of its names: a member of its archive, a --textures file or one among the FILEs; it says
// where, and says which names are found nowhere.
TEST(tavrikscene, texturesfromotherfiles)
{
    scratchdir dir;
    wmodel m;
    m.name = "hero";
    m.objs = {{"n", 7}};
    m.mats = {{"skinmat"}, {"eyemat"}};
    m.texrefs = {{"skin", 0, {}}, {"eye", 1, {}}};
    m.polys = {{"p", {}}};
    m.code = {0x01};
    auto texfile = [](std::vector<std::string> names) {
        wtex0 t;
        for (const std::string& n : names)
            t.textures.push_back({n, 7, 0, 0, false, {}, {}});
        return writebtx0(writetex0(t));
    };
    dir.write("a.narc", writenarc({writebmd0({writemdl0({m})}), texfile({"skin"})}));
    dir.write("more.nsbtx", texfile({"skin", "eye"}));
    const std::string a = dir.path("a.narc"), more = dir.path("more.nsbtx");
    struct texcase {
        std::vector<std::string> args;
        std::string from, err;
        int status = 0;
    };
    const texcase cases[] = {
        {{a + "/0"},
         a + "/1",
         "tavrik-scene: " + a + "/0: model 0 'hero': found nowhere: texture 'eye'\n"},
        {{"--textures", more, a + "/0"}, more, ""},
        {{a + "/0", more}, more, ""},
        {{"--textures", a + "/0", a + "/0"},
         a + "/1",
         "tavrik-scene: " + a +
             "/0: is a model file, not a texture file\n"
             "tavrik-scene: " +
             a + "/0: model 0 'hero': found nowhere: texture 'eye'\n",
         1},
        {{a + "/7"}, "", "tavrik-scene: " + a + ": has no member 7; members 0 to 1\n", 1},
    };
    for (const texcase& c : cases) {
        SCOPED_TRACE(c.args.back());
        childrun r = runscene(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        if (c.from.empty()) continue;
        const std::vector<std::string> lines = splitlines(r.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "model 0 'hero'");
        EXPECT_EQ(lines[1], "  textures from " + c.from);
    }
}

// Animation files given after the model are listed with the models they play on and what they
// drive; what a model lacks is skipped with a warning, a file that is no animation fails.
TEST(tavrikscene, animations)
{
    wmodel m = triangle("robot", "arm", "metal", {0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x01});
    const wjoint walk = walkanim();
    const wmatanim glow = glowanim();
    scratchdir dir;
    const std::string model = dir.write("robot.tavrik", writebmd0({writemdl0({m})}));
    const std::string joint =
        dir.write("robot.nsbca", writeanimfile("BCA0", "JNT0", {{"robot", writejoint(walk)}}));
    const std::string colours =
        dir.write("robot.nsbma", writeanimfile("BMA0", "MAT0", {{"robot", writematanim(glow)}}));
    // of other names: one that fits the model's node, one of two nodes that fits nothing
    wvisibility blink;
    blink.shown = {{true}, {false}};
    wjoint crawl = walk;
    crawl.nodes.push_back(walk.nodes[0]);
    const std::string more =
        dir.write("more.nsbva", writeanimfile("BVA0", "VIS0", {{"blink", writevisibility(blink)}}));
    const std::string other =
        dir.write("other.nsbca", writeanimfile("BCA0", "JNT0", {{"crawl", writejoint(crawl)}}));
    childrun r = runscene({model, joint, colours, more, other});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& line :
         {std::string("animations"),
          "  joint 'robot' in " + joint + ": 30 frames, plays on model 0 'robot' by name",
          std::string("    drives nodes: 0 'arm'"),
          "  material colour 'robot' in " + colours +
              ": 12 frames, plays on model 0 'robot' by name",
          std::string("    drives materials: 'metal', 'glass'"),
          "  visibility 'blink' in " + more + ": 2 frames, plays on model 0 'robot' by fit",
          "  joint 'crawl' in " + other + ": 30 frames, plays on no model",
          std::string("    drives nodes: 0, 1")})
        EXPECT_TRUE(hasline(r.out, line)) << line << "\n" << r.out;
    const std::vector<std::string> lines = splitlines(r.out);
    auto blinks = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("  visibility 'blink'", 0) == 0;
    });
    ASSERT_NE(blinks, lines.end());
    ASSERT_NE(blinks + 1, lines.end());
    EXPECT_EQ(blinks[1], "    drives nodes: 0 'arm'");
    EXPECT_EQ(r.err, "tavrik-scene: material colour animation 'robot' drives material 'glass', "
                     "which model 'robot' lacks: skipped\n");

    const std::string notes = dir.write("notes.txt", bytes(64, 0x41));
    childrun bad = runscene({model, notes});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.rfind("tavrik-scene: " + notes + ": not an animation file", 0), 0u)
        << bad.err;
}

// --json prints what the lines say as one document: the same numbers in the same digits, the
// animations, names as UTF-8; standard error and the exit status stay those of the lines.
TEST(tavrikscene, json)
{
    using json = nlohmann::ordered_json;
    childrun r = runscene({"--json", "--vertices", example});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(splitlines(r.out).size(), 1u);
    const json doc = json::parse(r.out);
    ASSERT_EQ(doc["models"].size(), 1u);
    const json& m = doc["models"][0];
    EXPECT_EQ(m["name"], "house");
    EXPECT_EQ(m["counted"].dump(), R"({"vertices":38,"triangles":6,"quads":7})");
    EXPECT_EQ(m["countsdiffer"], false);
    EXPECT_EQ(m["box"].dump(),
              R"({"min":[-1.0928402,-0.375,-1.0928402],"max":[1.0928402,0.6298828,1.0928402]})");
    EXPECT_EQ(m["headerbox"]["max"].dump(), "[1.0927734,0.6298828,1.0927734]");
    EXPECT_EQ(m["nodes"][2].dump(),
              R"({"index":2,"name":"door","parent":0,"position":[-0.0335083,-0.375,0.5579834],)"
              R"("billboard":"none","compensates":false,"placed":true})");
    EXPECT_EQ(m["materials"][3]["texture"].dump(),
              R"({"name":"grass","palette":"grass_pl","found":true,"width":16,"height":16,)"
              R"("s":"mirrored repeat","t":"repeat","matrix":false,"coordinates":"given"})");
    EXPECT_EQ(m["polygons"][2].dump(), R"({"index":1,"name":"roof","material":1,"movedby":"node",)"
                                       R"("node":1,"triangles":4,"quads":0})");
    ASSERT_EQ(m["vertices"].size(), 38u);
    EXPECT_EQ(m["vertices"][0].dump(), "[-0.6829834,-0.375,0.1829834]");
    EXPECT_EQ(doc["animations"], json::array());
}

TEST(tavrikscene, jsonanimationsandnames)
{
    using json = nlohmann::ordered_json;
    // a name with a Latin-1 byte and a control byte; the triangle is drawn, then the stream
    // meets an unknown code
    wmodel m = triangle("rob\xf6t\x01", "arm", "metal", {0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x1F});
    const wjoint walk = walkanim();
    const wmatanim glow = glowanim();
    scratchdir dir;
    const std::string model = dir.write("robot.tavrik", writebmd0({writemdl0({m})}));
    const std::string joint = dir.write(
        "robot.nsbca", writeanimfile("BCA0", "JNT0", {{"rob\xf6t\x01", writejoint(walk)}}));
    const std::string colours =
        dir.write("robot.nsbma", writeanimfile("BMA0", "MAT0", {{"robot", writematanim(glow)}}));
    const childrun lines = runscene({model, joint, colours});
    const childrun r = runscene({"--json", model, joint, colours});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.status, lines.status);
    EXPECT_EQ(r.err, lines.err);
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["models"][0]["name"], "rob\xc3\xb6t\x01");
    EXPECT_EQ(
        doc["animations"].dump(),
        "[{\"kind\":\"joint\",\"name\":\"rob\xc3\xb6t\\u0001\",\"file\":\"" + joint +
            "\",\"frames\":30,\"playson\":[0],\"by\":[\"name\"],\"nodes\":[{\"index\":0,"
            "\"name\":\"arm\"}]},"
            "{\"kind\":\"material colour\",\"name\":\"robot\",\"file\":\"" +
            colours +
            "\",\"frames\":12,\"playson\":[],\"by\":[],\"materials\":[\"metal\",\"glass\"]}]");
}
