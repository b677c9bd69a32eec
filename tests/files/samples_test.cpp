// The real archives: every member's kind, the facts their tables are known to hold, and a ROM
// image built from them at test time, listed and extracted through member paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ds/anim/readanim.h"
#include "files/resolve.h"
#include "programs/shared/loadinput.h"
#include "samplerom.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/filestest.h"
#include "support/picture.h"
#include "support/samples.h"

using namespace tavrik::files;

namespace
{

bytes sample(const std::string& name)
{
    std::ifstream in(samplesdir() + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    return bytes(text.begin(), text.end());
}

std::uint32_t word(const bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// How many members of each kind the walk gives, by kind name, and "damage" for problems.
std::map<std::string, int> census(const bytes& file)
{
    tavrik::core::result<container> c = readarchive(inmemory(file));
    EXPECT_TRUE(c) << c.error().text;
    std::map<std::string, int> counts;
    if (!c) return counts;
    tavrik::core::diagnostics problems;
    walk(
        std::make_shared<const container>(std::move(*c)),
        [&](const item& it) { ++counts[kindname(it.file.what)]; }, problems);
    if (!problems.empty()) counts["damage"] = int(problems.size());
    return counts;
}

} // namespace

TEST(samples, memberkinds)
{
    TAVRIK_NEED_SAMPLES();
    EXPECT_EQ(census(sample("show.narc")), (std::map<std::string, int>{{"model", 7},
                                                                       {"joint-anim", 4},
                                                                       {"transform-anim", 3},
                                                                       {"colour-anim", 4},
                                                                       {"visibility-anim", 2}}));
    // three kinds of animation here: joint, pattern and colour
    EXPECT_EQ(census(sample("lobby.narc")), (std::map<std::string, int>{{"model", 17},
                                                                        {"textures", 39},
                                                                        {"joint-anim", 3},
                                                                        {"pattern-anim", 12},
                                                                        {"colour-anim", 1},
                                                                        {"other", 136}}));
}

// Read here from the bytes, apart from the reader: the size field, the allocation table's
// order and alignment, the unnamed name table.
TEST(samples, tablefacts)
{
    TAVRIK_NEED_SAMPLES();
    for (const char* name : {"show.narc", "lobby.narc"}) {
        SCOPED_TRACE(name);
        const bytes b = sample(name);
        ASSERT_GT(b.size(), 32u);
        EXPECT_EQ(word(b, 8), b.size());
        ASSERT_EQ(std::string(b.begin() + 16, b.begin() + 20), "BTAF");
        const std::uint32_t count = b[24] | b[25] << 8, btnf = 16 + word(b, 20);
        std::uint32_t last = 0;
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t start = word(b, 28 + 8 * k), end = word(b, 32 + 8 * k);
            EXPECT_EQ(start % 4, 0u) << k;
            EXPECT_LE(last, start) << k;
            EXPECT_LE(start, end) << k;
            last = end;
        }
        ASSERT_EQ(std::string(b.begin() + btnf, b.begin() + btnf + 4), "BTNF");
        EXPECT_EQ(word(b, btnf + 4), 16u);
        EXPECT_EQ(bytes(b.begin() + btnf + 8, b.begin() + btnf + 16),
                  (bytes{4, 0, 0, 0, 0, 0, 1, 0}));
        const std::uint32_t gmif = btnf + 16;
        EXPECT_LE(last, word(b, gmif + 4) - 8);
    }
}

// A ROM image of the samples, built in a temporary folder: the archives plain, compressed and
// inside a named archive, and the loose files beside them.
TEST(samples, romofthesamples)
{
    TAVRIK_NEED_SAMPLES();
    const bytes show = sample("show.narc"), lobby = sample("lobby.narc");
    const bytes dragon = sample("dragon.tavrik"), anim = sample("dragon.nsbca");
    wrom r;
    r.root = {
        wfolder("arc", {wfile("show.narc", show), wfolder("deep", {wfile("lobby", lz10(lobby))})}),
        wfile("named", lz11(writenarc(std::vector<wentry>{
                           wfile("dragon.tavrik", rle(dragon)), wfile("dragon.nsbca", anim),
                           wfolder("more", {wfile("show", show)})})))};
    tempdir dir;
    dir.put("samples.nds", writerom(r));
    childrun run = runchild(TAVRIK_FILES, {"samples.nds"}, dir.path, {}, childinput::devnull, 60);
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, int> kinds;
    std::map<std::string, std::string> stored;
    for (const std::string& line : splitlines(run.out)) {
        std::istringstream words(line);
        std::string kind, size, form, path;
        words >> kind >> size >> form >> path;
        ++kinds[kind];
        stored[path] = kind + " " + size + " " + form;
    }
    // two copies of show.narc's 20 members, lobby's 72 DS files, dragon's two, 4 archives
    EXPECT_EQ(kinds["archive"], 4);
    EXPECT_EQ(kinds["model"], 7 + 7 + 17 + 1);
    EXPECT_EQ(kinds["textures"], 39);
    EXPECT_EQ(stored["samples.nds/arc/deep/lobby"],
              "archive " + std::to_string(lobby.size()) + " lz10");
    EXPECT_EQ(stored["samples.nds/named/dragon.tavrik"],
              "model " + std::to_string(dragon.size()) + " rle");
    EXPECT_EQ(stored["samples.nds/named/more/show/19"], "visibility-anim 340 plain");

    // extracted through member paths: the same bytes as the member read from the sample
    run = runchild(TAVRIK_FILES,
                   {"--extract", "out", "samples.nds/named/dragon.tavrik",
                    "samples.nds/arc/deep/lobby", "samples.nds/named/more/show/12"},
                   dir.path, {}, childinput::devnull, 60);
    EXPECT_EQ(run.status, 0) << run.err;
    tavrik::core::result<resolved> member =
        resolve(samplesdir() + "/lobby.narc/" + std::to_string(0));
    ASSERT_TRUE(member) << member.error().text;
    tavrik::core::result<resolved> again = resolve(dir.path + "/samples.nds/arc/deep/lobby/0");
    ASSERT_TRUE(again) << again.error().text;
    EXPECT_EQ(loadfile(again->file).value(), loadfile(member->file).value());
    std::ifstream extracted(dir.path + "/out/dragon.tavrik", std::ios::binary);
    std::stringstream text;
    text << extracted.rdbuf();
    EXPECT_EQ(text.str(), std::string(dragon.begin(), dragon.end()));
    std::size_t lobbyfiles = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path + "/out/lobby"))
        lobbyfiles += e.is_regular_file();
    EXPECT_EQ(lobbyfiles, 72u);
    // a numbered model is named after its first model too
    tavrik::core::result<resolved> model = resolve(samplesdir() + "/show.narc/12");
    ASSERT_TRUE(model) << model.error().text;
    const std::string name = firstmodelname(*loadfile(model->file));
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/out/12_" + name + ".tavrik"));
}

// The models of the real archives without a texture block: each takes its textures from the
// texture file of its archive that holds its names, and the one whose names are in none says
// so; the animation files of the kinds that play are found beside the model they are named
// after.
TEST(samples, texturesandanimsinarchives)
{
    TAVRIK_NEED_SAMPLES();
    tavrik::programs::modelsearch search;
    search.anims = true;
    std::map<std::string, int> textured, found;
    std::vector<std::string> missing;
    for (const char* name : {"show.narc", "lobby.narc"}) {
        tavrik::core::result<container> c = readarchive(inmemory(sample(name)));
        ASSERT_TRUE(c) << c.error().text;
        for (const entry& e : c->entries) {
            const std::string path = samplesdir() + "/" + name + "/" + pathof(*c, e);
            tavrik::core::result<resolved> r = resolve(path);
            ASSERT_TRUE(r) << r.error().text;
            if (r->file.what != kind::model) continue;
            tavrik::core::result<tavrik::programs::loadedmodel> m =
                tavrik::programs::loadmodel(*r, search);
            ASSERT_TRUE(m) << path << ": " << m.error().text;
            if (!m->texturesfrom.empty()) ++textured[name];
            for (const tavrik::ds::animfile& f : m->anims)
                found[std::string(name) + " " + tavrik::core::infoof(f.kind).name] += 1;
            for (const tavrik::core::diagnostic& d : m->notes)
                missing.push_back(name + std::string(": ") + d.text);
        }
    }
    EXPECT_EQ(textured, (std::map<std::string, int>{{"lobby.narc", 14}}));
    EXPECT_EQ(missing, std::vector<std::string>{
                           "lobby.narc: model 0 'swing': found nowhere: texture 'signal'"});
    // lobby's joint animations 'ripple1' and 'signal' and its colour animation 'signal' are
    // named after no model
    EXPECT_EQ(found, (std::map<std::string, int>{{"lobby.narc joint", 1},
                                                 {"lobby.narc pattern", 12},
                                                 {"show.narc joint", 4},
                                                 {"show.narc material", 4},
                                                 {"show.narc srt", 3},
                                                 {"show.narc visibility", 2}}));
}

// The ROM image of the samples given to the DS programs through member paths: every model
// exported, those of lobby with the textures of its compressed copy, a companion with its
// extension in upper case inside a compressed named archive, a model compressed in it with its
// animations, a picture of a model inside an archive inside an archive.
TEST(samples, romofthesamplesthroughtheprograms)
{
    TAVRIK_NEED_SAMPLES();
    tempdir dir;
    dir.put("s.nds", samplerom(samplefiles(), 0));
    auto run = [&](const char* program, const std::vector<std::string>& args) {
        return runchild(program, args, dir.path, {}, childinput::devnull, 120);
    };
    childrun list = run(TAVRIK_FILES, {"s.nds"});
    ASSERT_EQ(list.status, 0) << list.err;
    std::size_t models = 0;
    for (const std::string& line : splitlines(list.out))
        models += line.rfind("model ", 0) == 0;

    childrun gltf = run(TAVRIK_GLTF, {"--jobs", "4", "-o", "out", "s.nds"});
    EXPECT_EQ(gltf.status, 0) << gltf.err;
    EXPECT_EQ(splitlines(gltf.out).size(), models);
    EXPECT_NE(gltf.out.find("out/s/c0/lobby/131_onpu_a_r.glb: 1 model, 1 mesh, 1 texture"),
              std::string::npos)
        << gltf.out;

    childrun clock = run(TAVRIK_SCENE, {"s.nds/c0/pack.narc/clock.tavrik"});
    EXPECT_EQ(clock.status, 0) << clock.err;
    EXPECT_EQ(splitlines(clock.out).at(1), "  textures from s.nds/c0/pack.narc/clock.NSBTX");
    childrun dragon =
        run(TAVRIK_SCENE, {"s.nds/c0/pack.narc/dragon.tavrik", "s.nds/c0/pack.narc/dragon.nsbca"});
    EXPECT_EQ(dragon.status, 0) << dragon.err;
    EXPECT_NE(dragon.out.find("s.nds/c0/pack.narc/dragon.nsbca"), std::string::npos);

    const std::string deep = "s.nds/c0/pack.narc/more/inner.narc/0/7";
    childrun with = run(TAVRIK_RENDER, {"--ds", "--size", "96", deep, "with.png"});
    childrun without =
        run(TAVRIK_RENDER, {"--ds", "--size", "96", "--no-textures", deep, "without.png"});
    EXPECT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(without.status, 0) << without.err;
    std::optional<picture> a = readpicture(dir.path + "/with.png"),
                           b = readpicture(dir.path + "/without.png");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->pixels != b->pixels);
}
