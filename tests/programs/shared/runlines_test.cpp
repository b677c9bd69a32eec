// What every DS program says of a run as a whole, asserted line for line with its status: inputs
// that hold nothing it takes, output folders that cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "displaylist.h"
#include "filewriter.h"
#include "support/childprocess.h"
#include "support/filestest.h"

namespace
{

namespace fs = std::filesystem;

// A model file of one model `name` drawing one triangle.
bytes trianglemodel(const std::string& name)
{
    wmodel m;
    m.name = name;
    m.objs = {wobject{"node", 0, {}, 0, 0, wordbytes({0x10000007})}};
    m.mats = {wmaterial{"mat", 0}};
    m.polys = {wpolygon{"poly", packcommands({gbegin(0), gvertex(0, 0, 0), gvertex(1, 0, 0),
                                              gvertex(0, 1, 0), gend()})}};
    m.code = {0x06, 0, 0, 0, 0x04, 0, 0x05, 0, 0x01};
    return writebmd0({writemdl0({m})});
}

// The inputs of the cases: an empty folder, a folder of one text file, an archive of one
// texture file and that texture file, a model file, an archive of one model and one of two.
struct inputs {
    tempdir dir;
    inputs()
    {
        fs::create_directory(dir.path + "/empty");
        fs::create_directory(dir.path + "/txt");
        dir.put("txt/notes.txt", {'h', 'i', '\n'});
        dir.put("tex.narc", writenarc(std::vector<bytes>{texfile({"t"}, {"p"})}));
        dir.put("tex.nsbtx", texfile({"t"}, {"p"}));
        dir.put("box.tavrik", trianglemodel("box"));
        dir.put("one.narc",
                writenarc(std::vector<bytes>{texfile({"t"}, {"p"}), trianglemodel("box")}));
        dir.put("two.narc",
                writenarc(std::vector<bytes>{trianglemodel("wifi_post"), trianglemodel("box")}));
    }
};

struct runcase {
    const char* program;
    std::vector<std::string> args;
    std::string err; // standard error, whole
    int status;
    std::string out = "";
};

void expectrun(const runcase& c, const std::string& dir)
{
    std::string line = c.program;
    for (const std::string& a : c.args)
        line += " " + a;
    SCOPED_TRACE(line);
    const childrun r = runchild(c.program, c.args, dir);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
}

// A small tmpfs mounted at `path` (read-only, or with `room` bytes left free), unmounted when
// dropped; `error` says why when it cannot be mounted.
struct smallfs {
    std::string path, error;
    smallfs(const std::string& at, bool readonly, std::size_t room) : path(at)
    {
        fs::create_directory(path);
        if (mount("tmpfs", path.c_str(), "tmpfs", readonly ? MS_RDONLY : 0, "size=64k") != 0) {
            error = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            path.clear();
            return;
        }
        if (readonly) return;
        // filled but for `room` bytes, a page at a time
        const int fd = open((path + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::vector<char> page(4096);
        std::size_t written = 0;
        while (write(fd, page.data(), page.size()) == ssize_t(page.size()))
            written += page.size();
        close(fd);
        if (room) truncate((path + "/filler").c_str(), off_t(written - std::min(written, room)));
    }
    ~smallfs()
    {
        if (!path.empty()) umount2(path.c_str(), MNT_DETACH);
    }
};

} // namespace

TEST(everyprogram, findingnothingisnosuccess)
{
    const inputs in;
    const runcase cases[] = {
        {TAVRIK_GLTF,
         {"-o", "out", "empty"},
         "tavrik-gltf: empty: no model files: it holds no files\n",
         1},
        {TAVRIK_GLTF, {"txt", "out"}, "tavrik-gltf: txt: no model files among 1 file\n", 1},
        {TAVRIK_RENDER,
         {"--ds", "-o", "out", "tex.narc"},
         "tavrik-render: tex.narc: no model files among 1 member\n",
         1},
        {TAVRIK_VIEW, {"txt"}, "tavrik-view: txt: no model files among 1 file\n", 1},
        {TAVRIK_FILES,
         {"txt/notes.txt"},
         "tavrik-files: txt/notes.txt: holds no DS file, archive or ROM image\n",
         1},
        {TAVRIK_FILES,
         {"empty", "txt"},
         "tavrik-files: empty: no DS files, archives or ROM images: it holds no files\n"
         "tavrik-files: txt: no DS files, archives or ROM images among 1 file\n",
         1},
        {TAVRIK_FILES, {"--all", "txt/notes.txt"}, "", 0, "other 3 plain txt/notes.txt\n"},
    };
    fs::create_directory(in.dir.path + "/out");
    for (const runcase& c : cases)
        expectrun(c, in.dir.path);
    EXPECT_TRUE(filesin(in.dir.path + "/out").empty());
}

// A folder that cannot be written into is one line naming it with the system's reason, status 1,
// before anything is built; a folder that fills up mid-run ends it after the outputs written.
TEST(everyprogram, unwritableoutputfolder)
{
    const inputs in;
    const smallfs ro(in.dir.path + "/ro", true, 0), full(in.dir.path + "/full", false, 0);
    if (!ro.error.empty()) GTEST_SKIP() << ro.error << ": the output folder cases are not run";
    for (const auto& [m, why] :
         {std::pair{"ro", "Read-only file system"}, std::pair{"full", "No space left on device"}}) {
        const std::string folder = m, cannot = ": " + folder +
                                               ": cannot write into the output folder: " + why +
                                               "\n";
        const runcase cases[] = {
            {TAVRIK_GLTF, {"box.tavrik", folder}, "tavrik-gltf" + cannot, 1},
            {TAVRIK_GLTF, {"-o", folder, "two.narc"}, "tavrik-gltf" + cannot, 1},
            {TAVRIK_RENDER, {"--ds", "two.narc", folder}, "tavrik-render" + cannot, 1},
            {TAVRIK_RENDER, {"box.tavrik", folder}, "tavrik-render" + cannot, 1},
            {TAVRIK_FILES, {"--extract", folder, "two.narc"}, "tavrik-files" + cannot, 1},
            {TAVRIK_FILES, {"--images", folder, "one.narc"}, "tavrik-files" + cannot, 1},
            {TAVRIK_TEXTURES, {"box.tavrik", folder}, "tavrik-textures" + cannot, 1},
        };
        for (const runcase& c : cases)
            expectrun(c, in.dir.path);
    }
}

TEST(everyprogram, outputfolderfillsupmidrun)
{
    const inputs in;
    std::vector<bytes> models;
    for (int i = 0; i < 40; ++i)
        models.push_back(trianglemodel("m" + std::to_string(i)));
    in.dir.put("many.narc", writenarc(models));
    const smallfs full(in.dir.path + "/full", false, 16384);
    if (!full.error.empty()) GTEST_SKIP() << full.error << ": the output folder cases are not run";
    for (const char* program : {TAVRIK_GLTF, TAVRIK_RENDER}) {
        SCOPED_TRACE(program);
        const std::string name = fs::path(program).filename().string();
        std::vector<std::string> args{"--jobs", "1", "-o", "full/out", "many.narc"};
        if (name == "tavrik-render") args.insert(args.begin(), "--ds");
        const childrun r = runchild(program, args, in.dir.path);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.ends_with(
            name + ": full/out: cannot write into the output folder: No space left on device\n"))
            << r.err;
        EXPECT_EQ(r.err.find("FAILED"), std::string::npos) << r.err;
        // every output said to be written was, and some were before the folder filled up
        std::istringstream out(r.out);
        int lines = 0;
        for (std::string line; std::getline(out, line); ++lines)
            EXPECT_TRUE(fs::exists(in.dir.path + "/" + line.substr(0, line.find(':')))) << line;
        EXPECT_GT(lines, 0);
        fs::remove_all(in.dir.path + "/full/out");
    }
}

// Every DS program says of each kind what it is and what to do with it; a single output from a
// container of one model file is that model's.
TEST(everyprogram, onevoiceforkinds)
{
    const inputs in;
    const std::string many = ": is an archive of 2 model files: they go to an output folder "
                             "(FOLDER last, or -o DIR)\n";
    const std::string texture = ": is a texture file, not a model file: give it ";
    const runcase cases[] = {
        {TAVRIK_GLTF, {"two.narc", "x.glb"}, "tavrik-gltf: two.narc" + many, 1},
        {TAVRIK_RENDER, {"--ds", "two.narc", "x.png"}, "tavrik-render: two.narc" + many, 1},
        {TAVRIK_GLTF, {"one.narc", "x.glb"}, "", 0, "x.glb: 1 model, 1 mesh, 0 textures\n"},
        {TAVRIK_RENDER,
         {"--ds", "--size", "16", "one.narc", "x.png"},
         "",
         0,
         "x.png: model 0 'box', 16x16\n"},
        {TAVRIK_GLTF,
         {"tex.nsbtx", "x.glb"},
         "tavrik-gltf: tex.nsbtx" + texture + "with --textures FILE\n",
         1},
        {TAVRIK_RENDER,
         {"--ds", "tex.nsbtx", "x.png"},
         "tavrik-render: tex.nsbtx" + texture + "with --textures FILE\n",
         1},
        {TAVRIK_SCENE,
         {"tex.nsbtx"},
         "tavrik-scene: tex.nsbtx" + texture + "after a model file\n",
         1},
        {TAVRIK_VIEW,
         {"tex.nsbtx"},
         "tavrik-view: tex.nsbtx" + texture + "after a model file\n",
         1},
        {TAVRIK_GLTF,
         {"--anim", "box.tavrik", "box.tavrik", "x.glb"},
         "tavrik-gltf: box.tavrik: is a model file, not an animation file\n",
         1},
        {TAVRIK_RENDER,
         {"--ds", "--textures", "two.narc", "box.tavrik", "x.png"},
         "tavrik-render: two.narc: is an archive, not a texture file\n",
         1},
        {TAVRIK_SCENE, {"txt"}, "tavrik-scene: txt: no model files among 1 file\n", 1},
        {TAVRIK_SCENE,
         {"empty", "box.tavrik"},
         "tavrik-scene: empty: no model files: it holds no files\n",
         1,
         "file box.tavrik\n"},
    };
    for (const runcase& c : cases) {
        if (c.program == std::string(TAVRIK_SCENE) && !c.out.empty()) {
            // only the listings' heads
            const childrun r = runchild(c.program, c.args, in.dir.path);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
            continue;
        }
        expectrun(c, in.dir.path);
    }
    // tavrik-scene lists every model file of an archive and every model file given, each
    // headed by its path
    for (const auto& [args, heads] :
         {std::pair{std::vector<std::string>{"two.narc"},
                    std::vector<std::string>{"file two.narc/0", "file two.narc/1"}},
          std::pair{std::vector<std::string>{"box.tavrik", "one.narc"},
                    std::vector<std::string>{"file box.tavrik", "file one.narc/1"}}}) {
        const childrun r = runchild(TAVRIK_SCENE, args, in.dir.path);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> seen;
        std::istringstream out(r.out);
        for (std::string line; std::getline(out, line);)
            if (line.starts_with("file ") || line.starts_with("model ")) seen.push_back(line);
        std::vector<std::string> want;
        for (std::size_t i = 0; i < heads.size(); ++i)
            want.insert(want.end(),
                        {heads[i], i == 0 && args[0] == "two.narc" ? "model 0 'wifi_post'"
                                                                   : "model 0 'box'"});
        EXPECT_EQ(seen, want) << r.out;
    }
}

// -o with a picture or glTF name and one model file writes that file, as the last argument
// would; with several inputs it says they go to a folder, and an existing folder of that name
// stays a folder.
TEST(everyprogram, outputnamedbyo)
{
    const inputs in;
    fs::create_directory(in.dir.path + "/made.png");
    const runcase cases[] = {
        {TAVRIK_GLTF, {"-o", "x.glb", "box.tavrik"}, "", 0, "x.glb: 1 model, 1 mesh, 0 textures\n"},
        {TAVRIK_GLTF, {"-o", "x.GLTF", "one.narc"}, "", 0, "x.GLTF: 1 model, 1 mesh, 0 textures\n"},
        {TAVRIK_RENDER,
         {"--ds", "--size", "16", "-o", "x.png", "box.tavrik"},
         "",
         0,
         "x.png: model 0 'box', 16x16\n"},
        {TAVRIK_GLTF,
         {"-o", "y.glb", "box.tavrik", "one.narc"},
         "tavrik-gltf: -o y.glb names one output file, and several inputs go to an output folder "
         "(-o DIR)\n",
         1},
        {TAVRIK_RENDER,
         {"--ds", "-o", "y.png", "two.narc"},
         "tavrik-render: two.narc: is an archive of 2 model files: they go to an output folder "
         "(FOLDER last, or -o DIR)\n",
         1},
        {TAVRIK_RENDER,
         {"--ds", "--size", "16", "-o", "made.png", "box.tavrik"},
         "tavrik-render: [1/1] box.tavrik -> made.png/box.png\n",
         0,
         "made.png/box.png: model 0 'box', 16x16\n"},
    };
    for (const runcase& c : cases)
        expectrun(c, in.dir.path);
    EXPECT_TRUE(fs::is_regular_file(in.dir.path + "/x.png"));
    EXPECT_FALSE(fs::exists(in.dir.path + "/y.glb") || fs::exists(in.dir.path + "/y.png"));
}

// A member path by the exported form or the model's name reaches the same member in every
// program, tavrik-textures too; one not found is one line naming the archive and its members.
TEST(everyprogram, memberpathsbyname)
{
    const inputs in;
    in.dir.put("dup.narc",
               writenarc(std::vector<bytes>{trianglemodel("box"), trianglemodel("box")}));
    const std::string missing = ": two.narc: has no member 1x; members 0 to 1\n";
    const runcase cases[] = {
        {TAVRIK_GLTF,
         {"two.narc/0_wifi_post", "x.glb"},
         "",
         0,
         "x.glb: 1 model, 1 mesh, 0 textures\n"},
        {TAVRIK_RENDER,
         {"--ds", "--size", "16", "two.narc/box", "x.png"},
         "",
         0,
         "x.png: model 0 'box', 16x16\n"},
        {TAVRIK_FILES, {"two.narc/wifi_post"}, "", 0, "model 400 plain two.narc/wifi_post\n"},
        {TAVRIK_TEXTURES,
         {"two.narc/1_box", "t"},
         "tavrik-textures: 'two.narc/1_box' has no textured material; nothing written\n",
         0},
        {TAVRIK_GLTF, {"two.narc/1x", "x.glb"}, "tavrik-gltf" + missing, 1},
        {TAVRIK_SCENE, {"two.narc/1x"}, "tavrik-scene" + missing, 1},
        {TAVRIK_FILES, {"two.narc/1x"}, "tavrik-files" + missing, 1},
        {TAVRIK_TEXTURES, {"two.narc/1x", "t"}, "tavrik-textures" + missing, 1},
        {TAVRIK_VIEW, {"two.narc/1x"}, "tavrik-view" + missing, 1},
        {TAVRIK_GLTF,
         {"dup.narc/box", "x.glb"},
         "tavrik-gltf: dup.narc: has 2 model files named box: 0_box, 1_box\n",
         1},
    };
    for (const runcase& c : cases)
        expectrun(c, in.dir.path);
}

// Extracted files take their kind's extension and, for an archive member known by its number,
// its model's name, however the member path named it.
TEST(everyprogram, extractednames)
{
    const inputs in;
    std::vector<bytes> kinds{trianglemodel("wifi_post")};
    for (const char* magic : {"BTX0", "BCA0", "BTP0", "BTA0", "BMA0", "BVA0"})
        kinds.push_back(fakefile(magic, 8));
    in.dir.put("kinds.narc", writenarc(kinds));
    const childrun r =
        runchild(TAVRIK_FILES, {"--extract", "ex", "kinds.narc", "two.narc/box"}, in.dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesunder(in.dir.path + "/ex"),
              (std::vector<std::string>{"1_box.tavrik", "kinds/0_wifi_post.tavrik", "kinds/1.nsbtx",
                                        "kinds/2.nsbca", "kinds/3.nsbtp", "kinds/4.nsbta",
                                        "kinds/5.nsbma", "kinds/6.nsbva"}));
}

// A truncated archive is one line saying what is wrong and how many members it cost, in every
// program that looks through it; with --verbose, a line for each member lost too.
TEST(everyprogram, damagesummarised)
{
    const inputs in;
    std::vector<bytes> models;
    for (int i = 0; i < 10; ++i)
        models.push_back(trianglemodel("m" + std::to_string(i)));
    bytes whole = writenarc(models);
    const std::size_t size = whole.size(), cut = size - models[0].size() * 5 / 2;
    whole.resize(cut);
    in.dir.put("cut.narc", whole);
    const std::string line = ": cut.narc: archive states " + std::to_string(size) +
                             " bytes but has " + std::to_string(cut) + ": 3 of 10 members lost\n";
    for (const auto& [program, args] :
         {std::pair{TAVRIK_FILES, std::vector<std::string>{"cut.narc"}},
          std::pair{TAVRIK_SCENE, std::vector<std::string>{"cut.narc"}},
          std::pair{TAVRIK_GLTF, std::vector<std::string>{"-o", "out", "cut.narc"}},
          std::pair{TAVRIK_RENDER,
                    std::vector<std::string>{"--ds", "--size", "8", "-o", "out", "cut.narc"}}}) {
        const std::string name = fs::path(program).filename().string();
        SCOPED_TRACE(name);
        const childrun r = runchild(program, args, in.dir.path);
        EXPECT_EQ(r.status, 1);
        std::istringstream err(r.err);
        std::vector<std::string> damage;
        for (std::string l; std::getline(err, l);)
            if (!l.starts_with(name + ": [") && l.find(" could not be read") == std::string::npos)
                damage.push_back(l + "\n");
        EXPECT_EQ(damage, std::vector<std::string>{name + line}) << r.err;
        std::vector<std::string> verbose{"--verbose"};
        verbose.insert(verbose.end(), args.begin(), args.end());
        const childrun v = runchild(program, verbose, in.dir.path);
        for (const char* member : {"cut.narc/7: ", "cut.narc/8: ", "cut.narc/9: "})
            EXPECT_NE(v.err.find(name + ": " + member), std::string::npos) << v.err;
    }
}
