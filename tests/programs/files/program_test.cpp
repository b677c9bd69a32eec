// The built tavrik-files: its lines for ROM images, archives, folders and member paths,
// --all, --extract with its mirrored names and no overwrite, --json, failures and the command
// line.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/animkinds.h"
#include "files/kinds.h"
#include "hostile.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/filestest.h"
#include "support/picture.h"
#include "support/samples.h"

namespace fs = std::filesystem;

namespace
{

using lines = std::vector<std::string>;

childrun runfiles(const std::vector<std::string>& args, const std::string& dir)
{
    return runchild(TAVRIK_FILES, args, dir, {}, childinput::devnull, 60);
}

// A model file whose first model is `name`.
bytes namedmodel(const std::string& name)
{
    wmodel m;
    m.name = name;
    m.objs = {{"o", 0, {4096, 0, 0}, 0, 0, {}}};
    m.mats = {{"mat", 0}};
    m.polys = {{"p", {}}};
    m.code = {0x04, 0, 0, 0, 0x01};
    return writebmd0({writemdl0({m})});
}

struct layout {
    tempdir dir;
    const bytes hero = namedmodel("hero");
    layout()
    {
        wrom r;
        r.overlays = {bytes(16, 0)};
        r.root = {wfolder("a", {wfolder("0", {wfile("1", writenarc({hero, fakefile("RGCN", 8),
                                                                    lz10(fakefile("BCA0", 40))})),
                                              wfile("2", lz10(fakefile("BTX0", 100)))})}),
                  wfile("named.narc",
                        lz11(writenarc(std::vector<wentry>{
                            wfile("hero.tavrik", hero), wfile("bad name\x01", fakefile("BTA0", 4)),
                            wfile("..", fakefile("BMA0", 4))}))),
                  wfile("readme.txt", {'h', 'i'})};
        dir.put("game.nds", writerom(r));
        dir.put("loose/b.narc", writenarc({fakefile("BVA0", 4)}));
        dir.put("loose/a.tavrik", hero);
        dir.put("loose/c.bin", {1, 2, 3});
        dir.put("loose/sub/x.narc", writenarc({fakefile("BVA0", 4)}));
    }
};

} // namespace

TEST(tavrikfiles, listsrom)
{
    layout l;
    childrun r = runfiles({"game.nds"}, l.dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string hero = std::to_string(l.hero.size());
    EXPECT_EQ(splitlines(r.out), (lines{
                                     "archive 492 plain game.nds/a/0/1",
                                     "model " + hero + " plain game.nds/a/0/1/0",
                                     "joint-anim 44 lz10 game.nds/a/0/1/2",
                                     "textures 104 lz10 game.nds/a/0/2",
                                     "archive 492 lz11 game.nds/named.narc",
                                     "model " + hero + " plain game.nds/named.narc/hero.tavrik",
                                     "transform-anim 8 plain game.nds/named.narc/bad name\\x01",
                                     "colour-anim 8 plain game.nds/named.narc/..",
                                 }));
    r = runfiles({"--all", "game.nds/a/0/1"}, l.dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(splitlines(r.out),
              (lines{"model " + hero + " plain game.nds/a/0/1/0", "other 12 plain game.nds/a/0/1/1",
                     "joint-anim 44 lz10 game.nds/a/0/1/2"}));
}

TEST(tavrikfiles, listsfolders)
{
    layout l;
    childrun r = runfiles({"--all", "loose", "game.nds/a/0/2"}, l.dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string hero = std::to_string(l.hero.size());
    EXPECT_EQ(splitlines(r.out), (lines{
                                     "model " + hero + " plain loose/a.tavrik",
                                     "archive 68 plain loose/b.narc",
                                     "visibility-anim 8 plain loose/b.narc/0",
                                     "other 3 plain loose/c.bin",
                                     "archive 68 plain loose/sub/x.narc",
                                     "visibility-anim 8 plain loose/sub/x.narc/0",
                                     "textures 104 lz10 game.nds/a/0/2",
                                 }));
}

TEST(tavrikfiles, extracts)
{
    layout l;
    childrun r = runfiles({"--extract", "out", "game.nds", "loose", "game.nds/a/0/2"}, l.dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    const lines out = splitlines(r.out);
    EXPECT_EQ(out.back(), "textures 104 lz10 game.nds/a/0/2");
    EXPECT_EQ(filesunder(l.dir.path + "/out"),
              (lines{"2.nsbtx", "game/a/0/1/0_hero.tavrik", "game/a/0/1/2.nsbca",
                     "game/a/0/2.nsbtx", "game/named.narc/_.nsbma",
                     "game/named.narc/bad_name_.nsbta", "game/named.narc/hero.tavrik",
                     "loose/a.tavrik", "loose/b/0.nsbva", "loose/sub/x/0.nsbva"}));
    EXPECT_EQ(readback(l.dir.path + "/out/game/a/0/1/0_hero.tavrik"), l.hero);
    EXPECT_EQ(readback(l.dir.path + "/out/game/a/0/2.nsbtx"), fakefile("BTX0", 100));
}

TEST(tavrikfiles, nooverwrite)
{
    layout l;
    l.dir.put("one/x.narc", writenarc({fakefile("BVA0", 4)}));
    l.dir.put("two/x.narc", writenarc({fakefile("BVA0", 8)}));
    l.dir.put("three/x.narc", writenarc({fakefile("BVA0", 12)}));
    childrun r =
        runfiles({"--extract", "out", "one/x.narc", "two/x.narc", "three/x.narc"}, l.dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(splitlines(r.out),
              (lines{"visibility-anim 8 plain one/x.narc/0",
                     "visibility-anim 12 plain two/x.narc/0 (written as out/x/0-2.nsbva)",
                     "visibility-anim 16 plain three/x.narc/0 (written as out/x/0-3.nsbva)"}));
    EXPECT_EQ(readback(l.dir.path + "/out/x/0-3.nsbva"), fakefile("BVA0", 12));
}

// Members that share a name, and a file and a folder of one name in either order, each written
// whole under a name of its own.
TEST(tavrikfiles, extractsnamesthatclash)
{
    tempdir dir;
    const bytes model = fakefile("BMD0", 8);
    std::vector<wentry> same;
    for (std::size_t k = 0; k < 4096; ++k)
        same.push_back(wfile("a", fakefile("BVA0", k % 7)));
    same.push_back(wfile("same.tavrik", model));
    same.push_back(wfolder("same.tavrik", {wfile("inner.tavrik", model)}));
    same.push_back(wfolder("f.tavrik", {wfile("inner.tavrik", model)}));
    same.push_back(wfile("f", model));
    dir.put("x.narc", writenarc(same));
    childrun r = runfiles({"--extract", "out", "x.narc"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    const lines out = splitlines(r.out);
    ASSERT_EQ(out.size(), 4100u);
    EXPECT_EQ(out[4097], "model 12 plain x.narc/same.tavrik/inner.tavrik (written as "
                         "out/x/same.tavrik-2/inner.tavrik)");
    EXPECT_EQ(out[4099], "model 12 plain x.narc/f (written as out/x/f-2.tavrik)");
    for (std::size_t k = 0; k < 4096; ++k) {
        const std::string name = k == 0 ? "a" : "a-" + std::to_string(k + 1);
        ASSERT_EQ(readback(dir.path + "/out/x/" + name + ".nsbva"), fakefile("BVA0", k % 7))
            << name;
    }
    for (const char* name :
         {"same.tavrik", "same.tavrik-2/inner.tavrik", "f.tavrik/inner.tavrik", "f-2.tavrik"})
        EXPECT_EQ(readback(dir.path + "/out/x/" + name), model) << name;
}

// Killed at moments of an extraction, and run again onto a full disk: every file it leaves
// under a name is whole, and a good one written before stays as it was.
TEST(tavrikfiles, extractionkilledorfullleaveswholefiles)
{
    tempdir dir;
    std::vector<bytes> members;
    for (std::size_t k = 0; k < 400; ++k)
        members.push_back(fakefile("BVA0", 20000 + k * 7919 % 200000));
    dir.put("x.narc", writenarc(members));
    for (const char* after : {"x.narc/20\n", "x.narc/120\n", "x.narc/250\n", "x.narc/350\n"}) {
        SCOPED_TRACE(after);
        fs::remove_all(dir.path + "/out");
        std::unique_ptr<child> c = startchild(TAVRIK_FILES, {"--extract", "out", "x.narc"},
                                              dir.path, {}, childinput::devnull);
        ASSERT_TRUE(c);
        waitforoutput(*c, after, 30);
        kill(c->pid, SIGKILL);
        waitexit(*c, 30);
        for (const auto& e : fs::directory_iterator(dir.path + "/out/x")) {
            const std::string name = e.path().filename().string();
            if (name.starts_with(".")) continue; // a temporary, under no name of an output
            const std::size_t k = std::stoul(name);
            ASSERT_EQ(readback(e.path().string()), members[k]) << name;
        }
    }
    smalldisk disk(256 << 10);
    if (disk.path.empty()) GTEST_SKIP() << "no full disk: " << disk.why;
    dir.put("small/x.narc", writenarc({fakefile("BVA0", 1000)}));
    dir.put("large/x.narc", writenarc({fakefile("BVA0", 400 << 10)}));
    ASSERT_EQ(runfiles({"--extract", disk.path, "small/x.narc"}, dir.path).status, 0);
    childrun r = runfiles({"--extract", disk.path, "large/x.narc"}, dir.path);
    EXPECT_EQ(r.status, 1);
    // the disk that the output folder is on has no room: one line names the folder
    EXPECT_EQ(r.err, "tavrik-files: " + disk.path +
                         ": cannot write into the output folder: No space left on device\n");
    EXPECT_EQ(filesin(disk.path + "/x"), lines{"0.nsbva"});
    EXPECT_EQ(readback(disk.path + "/x/0.nsbva"), fakefile("BVA0", 1000));
}

// A link planted in the output folder, for a file or a folder on the way, is not followed: a
// line names it, and what it points at is left as it was.
TEST(tavrikfiles, extractionfollowsnolinks)
{
    tempdir dir, elsewhere;
    const bytes model = fakefile("BMD0", 8);
    wrom rom;
    rom.root = {wfolder("a", {wfile("b.tavrik", model)}),
                wfolder("linked", {wfile("c.tavrik", model)})};
    dir.put("evil.nds", writerom(rom));
    const std::string target = elsewhere.put("target", {5});
    fs::create_directories(dir.path + "/out/evil/a");
    fs::create_symlink(target, dir.path + "/out/evil/a/b.tavrik");
    fs::create_symlink(elsewhere.path, dir.path + "/out/evil/linked");
    childrun r = runfiles({"--extract", "out", "evil.nds"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        splitlines(r.err),
        (lines{"tavrik-files: evil.nds/a/b.tavrik: cannot write out/evil/a/b.tavrik: it is a "
               "link, which is not followed",
               "tavrik-files: evil.nds/linked/c.tavrik: cannot write "
               "out/evil/linked/c.tavrik: out/evil/linked is a link, which is not followed"}));
    EXPECT_EQ(filesin(elsewhere.path), lines{"target"});
    EXPECT_EQ(readback(target), bytes{5});
}

// A FIFO given by name is read as a stream; a device is refused for what it is.
TEST(tavrikfiles, readsafifo)
{
    tempdir dir;
    const std::string fifo = dir.path + "/stream";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const bytes archive = writenarc({fakefile("BVA0", 4)});
    std::thread writer([&] { writefile(fifo, archive); });
    childrun r = runfiles({"stream"}, dir.path);
    writer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "visibility-anim 8 plain stream/0\n");
    r = runfiles({"/dev/zero"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavrik-files: /dev/zero: is a device\n");
}

TEST(tavrikfiles, failures)
{
    layout l;
    bytes damaged = writenarc({fakefile("BMD0", 4), fakefile("BTX0", 4)});
    set32(damaged, 28 + 12, 999); // member 1 ends past the data
    l.dir.put("damaged.narc", damaged);
    struct failcase {
        const char* name;
        lines args;
        lines out;
        lines err;
    };
    const failcase cases[] = {
        {"missing file", {"nothing.nds"}, {}, {"tavrik-files: nothing.nds: no such file"}},
        {"member not found",
         {"game.nds/a/7"},
         {},
         {"tavrik-files: game.nds: has no member a/7; near it: a/0/"}},
        {"damaged member",
         {"damaged.narc", "loose/a.tavrik"},
         {"model 8 plain damaged.narc/0",
          "model " + std::to_string(l.hero.size()) + " plain loose/a.tavrik"},
         {"tavrik-files: damaged.narc/1: bytes 0x8 to 0x3e7 lie outside the archive's data of 16"}},
        {"wrong option", {"--bogus", "game.nds"}, {}, {}},
        {"no path", {}, {}, {}},
    };
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.name);
        childrun r = runfiles(c.args, l.dir.path);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(splitlines(r.out), c.out);
        if (c.err.empty()) {
            EXPECT_EQ(splitlines(r.err).size(), 1u) << r.err;
        } else {
            EXPECT_EQ(splitlines(r.err), c.err);
        }
    }
}

// Each texture of a texture file or a model as a picture, with the palette a material of a
// model beside it pairs it with, else the one of its name, else the first that holds its
// colours; no name written twice.
TEST(tavrikfiles, images)
{
    tempdir dir;
    auto colours = [](std::uint16_t c, std::size_t n) { return std::vector<std::uint16_t>(n, c); };
    wtex0 t;
    t.textures = {{"skin", 3, 0, 0, false, {}, {}},
                  {"eye", 3, 0, 0, false, {}, {}},
                  {"lone", 3, 0, 0, false, bytes(32, 0x44), {}},
                  {"rich", 4, 0, 0, false, bytes(64, 200), {}},
                  {"photo", 7, 0, 0, false, {}, {}},
                  {"eye", 2, 0, 0, false, {}, {}}};
    t.palettes = {{"tiny", colours(0x001F, 4), -1},
                  {"skin_pal", colours(0x001F, 16), -1},
                  {"eye_pl", colours(0x03E0, 16), -1}};
    wmodel m;
    m.name = "hero";
    m.mats = {{"mat", 0}};
    m.texrefs = {{"own", 0, {}}};
    const wtex0 own{{{"own", 2, 0, 0, false, {}, {}}}, {{"own", colours(0x7C00, 4), -1}}, {}};
    dir.put("a.narc", writenarc({texmodel("user", {{"skin", "skin_pal"}}), writebtx0(writetex0(t)),
                                 writebmd0({writemdl0({m}), writetex0(own)})}));
    childrun r = runfiles({"--images", "pics", "a.narc"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(splitlines(r.out), (lines{"pics/a/1/skin.png 8x8 16-colour skin_pal material",
                                        "pics/a/1/eye.png 8x8 16-colour eye_pl name",
                                        "pics/a/1/lone.png 8x8 16-colour skin_pal fit",
                                        "pics/a/1/photo.png 8x8 direct - -",
                                        "pics/a/1/eye-2.png 8x8 4-colour eye_pl name",
                                        "pics/a/2_hero/own.png 8x8 4-colour own name"}));
    EXPECT_EQ(splitlines(r.err),
              lines{"tavrik-files: a.narc/1: texture 'rich' (256-colour) indexes 201 colours and "
                    "no palette of its block holds them: no picture"});
    // 5-bit colours widened as the DS widens them: 31 is 255
    std::optional<picture> skin = readpicture(dir.path + "/pics/a/1/skin.png");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->at(0, 0), (tavrik::core::rgba{255, 0, 0, 255}));
    std::optional<picture> eye = readpicture(dir.path + "/pics/a/1/eye.png");
    ASSERT_TRUE(eye);
    EXPECT_EQ(eye->at(7, 7), (tavrik::core::rgba{0, 255, 0, 255}));
    // a texture block that cannot be read is a failure
    bytes cut = writebtx0(writetex0(t));
    cut.resize(cut.size() - 8);
    set32(cut, 8, std::uint32_t(cut.size()));
    dir.put("cut.nsbtx", cut);
    r = runfiles({"--images", "pics", "cut.nsbtx"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavrik-files: cut.nsbtx: its texture block cannot be read\n");
}

// Every channel of every picture of the samples lies on the DS's widening of a 5-bit value,
// (v << 3) | (v >> 2): palettes, direct texels, 4x4 mixes and the alphas of A3I5 and A5I3.
TEST(tavrikfiles, samplepicturesonthedswidening)
{
    TAVRIK_NEED_SAMPLES();
    tempdir dir;
    childrun r = runfiles({"--images", dir.path + "/pics", samplesdir()}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    std::array<bool, 256> widened{};
    for (unsigned v = 0; v < 32; ++v)
        widened[(v << 3) | (v >> 2)] = true;
    int pictures = 0, off = 0;
    for (const std::string& name : filesunder(dir.path + "/pics")) {
        SCOPED_TRACE(name);
        std::optional<picture> p = readpicture(dir.path + "/pics/" + name);
        ASSERT_TRUE(p);
        ++pictures;
        for (const tavrik::core::rgba& c : p->pixels)
            off += !widened[c.r] + !widened[c.g] + !widened[c.b] + !widened[c.a];
    }
    EXPECT_GT(pictures, 100);
    EXPECT_EQ(off, 0);
}

// A ROM image far larger than the memory its listing may take: 160 MiB of members, each a
// model and an archive of textures, read in parts.
TEST(tavrikfiles, largeromlistedinparts)
{
    tempdir dir;
    wrom r;
    std::vector<wentry> files;
    bytes big = fakefile("BMD0", (1 << 20) - 4);
    for (int k = 0; k < 80; ++k) {
        files.push_back(wfile("m" + std::to_string(k), big));
        files.push_back(wfile("t" + std::to_string(k) + ".narc", writenarc({big})));
    }
    r.root = {wfolder("data", files)};
    dir.put("big.nds", writerom(r));
    r = {};
    files = {};
    childrun run = runfiles({"big.nds"}, dir.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(splitlines(run.out).size(), 240u);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "peak memory not measured under AddressSanitizer: a child's peak counts the "
                    "parent's memory, which the sanitizer keeps in quarantine";
#else
    // the largest peak of the children run so far, all of them tavrik-files runs; the test's
    // own memory for the image went back to the system before
    struct rusage usage {
    };
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "KiB at the most of any tavrik-files run";
#endif
}

// Members that share one stored stream of a 1 GiB model or animation: the textures' pictures
// read the animations' names from the stream's beginning and take no names from the models,
// which are too large to picture; a line for each of those.
TEST(tavrikfiles, picturesbesidemembersthatshareastream)
{
    tempdir dir;
    std::vector<const bytes*> members;
    const bytes textures = texfile({"t"}, {"t_pl"});
    const bytes model = lz11padded(texmodel("big", {{"t", "t_pl"}}), 1u << 30);
    const bytes anim = animationbomb("big", 1u << 30);
    members.push_back(&textures);
    members.insert(members.end(), 2, &model);
    members.insert(members.end(), 64, &anim);
    dir.put("a.narc", writenarc(members, wordbytes({4, 0x00010000})));
    childrun r = runfiles({"--images", "out", "a.narc"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(splitlines(r.err),
              (lines{"tavrik-files: a.narc/1: no pictures: larger than 128 MiB",
                     "tavrik-files: a.narc/2: no pictures: larger than 128 MiB"}));
    EXPECT_EQ(filesin(dir.path + "/out/a/0"), lines{"t.png"});
#if !defined(__SANITIZE_ADDRESS__)
    struct rusage usage {
    };
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 128 * 1024) << "KiB at the most";
#endif
}

// A ROM image of many compressed archives of a few MiB each, opened on every core: the listing
// holds a bounded number of them at once, whatever the number of cores.
TEST(tavrikfiles, compressedarchivesboundmemory)
{
    tempdir dir;
    wrom r;
    std::vector<wentry> files;
    for (int k = 0; k < 64; ++k)
        files.push_back(wfile("a" + std::to_string(k),
                              lz11padded(writenarc({fakefile("BMD0", 8 + k)}), 3u << 20)));
    r.root = {wfolder("data", files)};
    dir.put("packed.nds", writerom(r));
    childrun run = runfiles({"packed.nds"}, dir.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(splitlines(run.out).size(), 128u);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "peak memory not measured under AddressSanitizer";
#else
    struct rusage usage {
    };
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "KiB at the most of the tavrik-files run";
#endif
}

// --json holds what the lines say, each entry with the path --extract wrote it to; names keep
// their bytes, escaped as JSON escapes them, where the lines show \xNN.
TEST(tavrikfiles, json)
{
    using json = nlohmann::ordered_json;
    layout l;
    childrun lines = runfiles({"game.nds"}, l.dir.path);
    childrun r = runfiles({"--json", "game.nds"}, l.dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(splitlines(r.out).size(), 1u);
    const json doc = json::parse(r.out);
    const std::vector<std::string> expected = splitlines(lines.out);
    ASSERT_EQ(doc["files"].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const json& f = doc["files"][i];
        std::string path = f["path"];
        if (path.back() == '\x01') path.replace(path.size() - 1, 1, "\\x01");
        EXPECT_EQ(f["kind"].get<std::string>() + " " + std::to_string(f["bytes"].get<int>()) + " " +
                      f["stored"].get<std::string>() + " " + path,
                  expected[i]);
        EXPECT_TRUE(f["written"].is_null());
    }
    EXPECT_EQ(doc["files"][6].dump(), R"({"kind":"transform-anim","bytes":8,"stored":"plain",)"
                                      R"("path":"game.nds/named.narc/bad name\u0001",)"
                                      R"("written":null})");

    l.dir.put("one/x.narc", writenarc({fakefile("BVA0", 4)}));
    l.dir.put("two/x.narc", writenarc({fakefile("BVA0", 8)}));
    r = runfiles({"--json", "--extract", "out", "one/x.narc", "two/x.narc", "nothing"}, l.dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavrik-files: nothing: no such file\n");
    EXPECT_EQ(json::parse(r.out).dump(),
              R"({"files":[{"kind":"visibility-anim","bytes":8,"stored":"plain",)"
              R"("path":"one/x.narc/0","written":"out/x/0.nsbva"},)"
              R"({"kind":"visibility-anim","bytes":12,"stored":"plain","path":"two/x.narc/0",)"
              R"("written":"out/x/0-2.nsbva"}]})");
}

// Every kind of the one table of kinds, listed and extracted as its row says: a ROM image (the
// row known by its reader alone) holding an archive (a row known by its magic) of one member of
// each kind known by its magic and one of none. The animations' rows are core's.
TEST(tavrikfiles, everykindasitsrowsays)
{
    using tavrik::files::kind;
    using tavrik::files::kindinfo;
    std::vector<bytes> members;
    std::vector<const kindinfo*> rows;
    for (const kindinfo& k : tavrik::files::kinds())
        if (k.magic[0] && k.k != kind::archive) {
            members.push_back(fakefile(k.magic, 8));
            rows.push_back(&k);
        }
    members.push_back(fakefile("RGCN", 8)); // no kind's magic
    const bytes narc = writenarc(members);
    wrom r;
    r.root = {wfile("all.narc", narc)};
    tempdir dir;
    dir.put("game.nds", writerom(r));
    childrun run = runfiles({"--all", "--extract", "out", "game.nds"}, dir.path);
    EXPECT_EQ(run.status, 0) << run.err;
    lines listed{"archive " + std::to_string(narc.size()) + " plain game.nds/all.narc"}, written;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        listed.push_back(std::string(rows[k]->name) + " 12 plain game.nds/all.narc/" +
                         std::to_string(k));
        written.push_back("game/all.narc/" + std::to_string(k) + rows[k]->extension);
    }
    listed.push_back("other 12 plain game.nds/all.narc/" + std::to_string(rows.size()));
    EXPECT_EQ(splitlines(run.out), listed);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(filesunder(dir.path + "/out"), written);
    for (const tavrik::core::animkindinfo& a : tavrik::core::animkinds)
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const kindinfo* k) {
            return std::string(k->magic) == a.magic && std::string(k->name) == a.listing &&
                   std::string(k->extension) == a.extension;
        })) << a.magic;
    const kindinfo* rom = tavrik::files::infoof(kind::rom);
    ASSERT_TRUE(rom);
    EXPECT_TRUE(rom->read && rom->recognize && !rom->magic[0]);
}
