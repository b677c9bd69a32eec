// The names DS files are matched by, and a model's textures and animations found among its
// neighbours: the companion in any letter case, the order of the candidates, the most names.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "animwriter.h"
#include "files/neighbours.h"
#include "hostile.h"
#include "support/filestest.h"

using namespace tavrik::files;

namespace
{

using lines = std::vector<std::string>;
using pairs = std::vector<std::pair<std::string, std::string>>;

dsnames namesof(const bytes& file)
{
    return readdsnames(file);
}

bytes animfile(const std::string& name)
{
    wjoint j;
    j.frames = 1;
    return writeanimfile("BCA0", "JNT0", {{name, writejoint(j)}});
}

resolved at(const std::string& path)
{
    tavrik::core::result<resolved> r = resolve(path);
    EXPECT_TRUE(r) << r.error().text;
    return r ? *r : resolved{};
}

// The path of the texture file found for the model at `path`, "" for none.
std::string texturesfor(const std::string& path, const std::vector<neighbour>& given,
                        lines* warnings = nullptr)
{
    const resolved r = at(path);
    tavrik::core::result<buffer> bytes = loadfile(r.file);
    if (!bytes) return "! " + bytes.error().text;
    neighbourcache cache;
    tavrik::core::diagnostics said;
    std::optional<neighbour> n = findtextures(r, readdsnames(*bytes), given, cache, said);
    if (warnings)
        for (const tavrik::core::diagnostic& d : said)
            warnings->push_back(d.text);
    return n ? n->path : "";
}

} // namespace

TEST(readdsnames, eachkind)
{
    const dsnames model =
        namesof(texmodel("hero", {{"skin", "skin_pl"}, {"eye", ""}, {"skin", "x"}}));
    EXPECT_EQ(model.what, kind::model);
    EXPECT_EQ(model.models, lines{"hero"});
    EXPECT_EQ(model.textures, (lines{"skin", "eye"}));
    EXPECT_EQ(model.palettes, (lines{"skin_pl", "x"}));
    EXPECT_EQ(model.pairs, (pairs{{"skin", "skin_pl"}, {"eye", ""}, {"skin", "x"}}));
    EXPECT_FALSE(model.texblock);

    wmodel m;
    m.name = "boxed";
    const wtex0 tex{
        {{"t", 3, 0, 0, false, {}, {}}}, {{"p", std::vector<std::uint16_t>(16), -1}}, {}};
    EXPECT_TRUE(namesof(writebmd0({writemdl0({m}), writetex0(tex)})).texblock);

    const dsnames textures = namesof(texfile({"a", "b"}, {"a_pl"}));
    EXPECT_EQ(textures.what, kind::textures);
    EXPECT_TRUE(textures.texblock);
    EXPECT_EQ(textures.textures, (lines{"a", "b"}));
    EXPECT_EQ(textures.palettes, lines{"a_pl"});

    wjoint j;
    j.frames = 1;
    const dsnames anims =
        namesof(writeanimfile("BCA0", "JNT0", {{"walk", writejoint(j)}, {"run", writejoint(j)}}));
    EXPECT_EQ(anims.anims, (lines{"walk", "run"}));
    EXPECT_TRUE(animates(anims, namesof(texmodel("run", {}))));
    EXPECT_FALSE(animates(anims, namesof(texmodel("walker", {}))));
}

TEST(readdsnames, damaged)
{
    bytes cut = texfile({"a"}, {"a_pl"});
    cut.resize(cut.size() - 8); // the palette's colours cut short
    set32(cut, 8, std::uint32_t(cut.size()));
    const dsnames textures = namesof(cut);
    EXPECT_EQ(textures.what, kind::textures);
    EXPECT_FALSE(textures.texblock);
    EXPECT_EQ(sharednames(namesof(texmodel("m", {{"a", "a_pl"}})), textures), 0u);

    bytes model = texmodel("m", {{"a", "a_pl"}});
    set32(model, 8, 99); // the size word is not the length: the scene refuses the file
    EXPECT_TRUE(namesof(model).textures.empty());

    bytes anim = animfile("walk");
    set32(anim, 16, 0xFFFFFF); // the block lies past the end
    EXPECT_TRUE(namesof(anim).anims.empty());
    EXPECT_TRUE(namesof(bytes{'B', 'C', 'A', '0'}).anims.empty());
}

// Read from a file's first bytes, the names are the whole file's whenever no more are asked for,
// and what is asked for is more than was given and no more than the file has.
TEST(readdsnames, fromfirstbytes)
{
    bytes badmodel = texmodel("m", {{"a", "a_pl"}});
    set32(badmodel, 8, 99);
    bytes badanim = animfile("walk");
    set32(badanim, 16, 0xFFFFFF);
    wjoint j;
    j.frames = 1;
    struct namecase {
        const char* name;
        bytes file;
        bool early; // its names known before its end
    };
    const namecase cases[] = {
        {"model", texmodel("hero", {{"skin", "skin_pl"}}), false},
        {"textures", texfile({"a", "b"}, {"a_pl"}), false},
        {"animations",
         writeanimfile("BCA0", "JNT0", {{"walk", writejoint(j)}, {"run", writejoint(j)}}), true},
        {"model refused", badmodel, true},
        {"animation past its end", badanim, true},
    };
    auto same = [](const dsnames& a, const dsnames& b) {
        return a.what == b.what && a.models == b.models && a.textures == b.textures &&
               a.palettes == b.palettes && a.pairs == b.pairs && a.texblock == b.texblock &&
               a.anims == b.anims;
    };
    for (const namecase& c : cases) {
        SCOPED_TRACE(c.name);
        const bytes& file = c.file;
        const dsnames whole = readdsnames(file);
        std::size_t asked = 0; // the first length that needs no more
        for (std::size_t length = 0; length <= file.size(); ++length) {
            std::uint64_t more = 0;
            const dsnames n =
                readdsnames(std::span<const std::uint8_t>(file).first(length), file.size(), more);
            if (more == 0) {
                ASSERT_TRUE(same(n, whole)) << length;
                if (!asked) asked = length;
            } else {
                ASSERT_GT(more, length);
                ASSERT_LE(more, file.size());
            }
        }
        EXPECT_EQ(asked < file.size(), c.early);
    }
}

TEST(findtextures, order)
{
    struct ordercase {
        const char* name;
        std::vector<std::pair<std::string, bytes>> files; // beside the model
        lines given;                                      // under the folder
        std::string found;                                // under the folder; "" none
    };
    const bytes all = texfile({"skin", "eye"}, {"skin_pl", "eye_pl"});
    const bytes one = texfile({"skin"}, {});
    const ordercase cases[] = {
        {"companion in any case", {{"hero.NsBtX", one}, {"a.nsbtx", one}}, {}, "hero.NsBtX"},
        {".nsbtx before .btx", {{"hero.btx", one}, {"hero.nsbtx", one}}, {}, "hero.nsbtx"},
        {"more names beside it", {{"hero.nsbtx", one}, {"z.nsbtx", all}}, {}, "z.nsbtx"},
        {"given before beside", {{"a.nsbtx", all}, {"g/b.nsbtx", all}}, {"g/b.nsbtx"}, "g/b.nsbtx"},
        {"first on a tie", {{"b.nsbtx", one}, {"a.nsbtx", one}}, {}, "a.nsbtx"},
        {"no name held", {{"hero.nsbtx", texfile({"x"}, {"y"})}}, {}, ""},
        {"by magic, not name", {{"tex.bin", all}, {"hero.nsbtx", bytes{1, 2}}}, {}, "tex.bin"},
    };
    for (const ordercase& c : cases) {
        SCOPED_TRACE(c.name);
        tempdir folder;
        folder.put("hero.tavrik", texmodel("hero", {{"skin", "skin_pl"}, {"eye", "eye_pl"}}));
        for (const auto& [name, data] : c.files)
            folder.put(name, data);
        std::vector<neighbour> given;
        for (const std::string& g : c.given)
            given.push_back(*readneighbour(at(folder.path + "/" + g)));
        const std::string found = texturesfor(folder.path + "/hero.tavrik", given);
        EXPECT_EQ(found, c.found.empty() ? "" : folder.path + "/" + c.found);
    }
}

TEST(findtextures, companionnotread)
{
    tempdir dir;
    dir.put("hero.tavrik", texmodel("hero", {{"skin", ""}}));
    dir.put("hero.nsbtx", lz10(bytes(64, 7)));
    dir.put("more.nsbtx", texfile({"skin"}, {}));
    lines warnings;
    EXPECT_EQ(texturesfor(dir.path + "/hero.tavrik", {}, &warnings), dir.path + "/more.nsbtx");
    EXPECT_EQ(warnings, lines{"its companion texture file " + dir.path +
                              "/hero.nsbtx cannot be read: its textures are looked for elsewhere"});
}

TEST(findtextures, inarchives)
{
    tempdir dir;
    // unnamed: member 0 finds member 3, which holds more of its names than member 1
    dir.put("a.narc", writenarc({texmodel("m", {{"t", "t_pl"}}), texfile({"t"}, {}), animfile("m"),
                                 lz10(texfile({"t"}, {"t_pl"}))}));
    EXPECT_EQ(texturesfor(dir.path + "/a.narc/0", {}), dir.path + "/a.narc/3");
    // named, in a ROM image: the companion in the model's folder, not the one elsewhere
    wrom rom;
    rom.root = {wfolder("m", {wfile("hero.tavrik", texmodel("hero", {{"skin", ""}})),
                              wfile("hero.NSBTX", texfile({"skin"}, {}))}),
                wfile("all.nsbtx", texfile({"skin"}, {}))};
    dir.put("game.nds", writerom(rom));
    EXPECT_EQ(texturesfor(dir.path + "/game.nds/m/hero.tavrik", {}),
              dir.path + "/game.nds/m/hero.NSBTX");
    // a model with its own texture block looks nowhere
    wmodel m;
    m.name = "boxed";
    m.mats = {{"mat", 0}};
    m.texrefs = {{"skin", 0, {}}};
    const wtex0 own{{{"own", 3, 0, 0, false, {}, {}}}, {}, {}};
    dir.put("b.narc",
            writenarc({writebmd0({writemdl0({m}), writetex0(own)}), texfile({"skin"}, {})}));
    EXPECT_EQ(texturesfor(dir.path + "/b.narc/0", {}), "");
}

TEST(findanims, bynameamongneighbours)
{
    tempdir dir;
    dir.put("a.narc", writenarc({texmodel("robot", {}), animfile("robot"), animfile("ship"),
                                 lz10(animfile("robot")), texmodel("ship", {})}));
    neighbourcache cache;
    const resolved r = at(dir.path + "/a.narc/0");
    const dsnames model = readdsnames(*loadfile(r.file));
    lines found;
    for (const neighbour& n : findanims(r, model, cache))
        found.push_back(n.path);
    EXPECT_EQ(found, (lines{dir.path + "/a.narc/1", dir.path + "/a.narc/3"}));
    // the folder's names are read once for every model in it
    EXPECT_EQ(neighboursof(at(dir.path + "/a.narc/4"), cache), neighboursof(r, cache));
}

// Members that share one stored stream of a 1 GiB animation: each is found, its names read from
// the stream's beginning, which is decoded once for all of them.
TEST(findanims, membersthatshareonestream)
{
    tempdir dir;
    dir.put("a.narc", sharedarchive(texmodel("robot", {}), animationbomb("robot", 1u << 30), 64));
    neighbourcache cache;
    const resolved r = at(dir.path + "/a.narc/0");
    const std::vector<neighbour> found = findanims(r, readdsnames(*loadfile(r.file)), cache);
    ASSERT_EQ(found.size(), 64u);
    EXPECT_EQ(found.back().path, dir.path + "/a.narc/64");
    EXPECT_EQ(found.back().names.anims, lines{"robot"});
    struct rusage usage {
    };
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "KiB at the most";
}

// In a folder on disk: any file beside the model with an animation magic and an animation of the
// model's name, whatever its extension, in name order; not the model itself, nor animations of
// other models, nor a file with the magic and nothing behind it.
TEST(findanims, bymagicandnameinafolder)
{
    tempdir dir;
    dir.put("robot.tavrik", texmodel("robot", {}));
    const std::string odd = dir.put("motion.bin", animfile("robot"));
    const std::string usual = dir.put("robot.nsbca", animfile("robot"));
    dir.put("other.nsbca", animfile("tank"));
    dir.put("robot.nsbta", {'B', 'T', 'A', '0'});
    neighbourcache cache;
    const resolved r = at(dir.path + "/robot.tavrik");
    lines found;
    for (const neighbour& n : findanims(r, readdsnames(*loadfile(r.file)), cache))
        found.push_back(n.path);
    EXPECT_EQ(found, (lines{odd, usual}));
    EXPECT_TRUE(findanims(r, namesof(texmodel("ship", {})), cache).empty());
}
