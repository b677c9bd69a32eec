// What every DS program says of a run as a whole, asserted line for line with its status: inputs
// that hold nothing it takes.
#include <gtest/gtest.h>

#include <filesystem>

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
// texture file, a model file, an archive of one model and one of two.
struct inputs {
    tempdir dir;
    inputs()
    {
        fs::create_directory(dir.path + "/empty");
        fs::create_directory(dir.path + "/txt");
        dir.put("txt/notes.txt", {'h', 'i', '\n'});
        dir.put("tex.narc", writenarc(std::vector<bytes>{texfile({"t"}, {"p"})}));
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
    const char* err; // standard error, whole
    int status;
    const char* out = "";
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
