// tavrik-files --replace: members replaced through every container on their paths, stored
// as they were, every other member byte for byte and the original untouched; its refusals,
// each one line with status 1 and no file left behind; and the real archives in a ROM image.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "files/replace.h"
#include "files/walk.h"
#include "samplerom.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/filestest.h"
#include "support/samples.h"

namespace fs = std::filesystem;
using namespace tavrik::files;

namespace
{

using lines = std::vector<std::string>;

// The names in args are relative, so they resolve against dir, the folder the layout wrote its
// files into. The messages and listings expected below can then spell paths as typed, such as
// game.nds/top.tavrik, with no temporary folder name in them.
childrun runfiles(const std::vector<std::string>& args, const std::string& dir)
{
    return runchild(TAVRIK_FILES, args, dir, {}, childinput::devnull, 60);
}

// Every member inside the container at `path`, as "KIND SIZE STORED PATH" (the listing's line)
// with its bytes once decompressed, by member path; its damage as "!" lines.
std::map<std::string, std::pair<std::string, bytes>> contents(const std::string& path)
{
    // The path is the key and not part of the line, and it leaves out the container's own name:
    // a/0/1 maps to "archive SIZE plain". That lets the maps of game.nds and out.nds be compared
    // whole, where a member lost, added or damaged in one of them makes them unequal.
    std::map<std::string, std::pair<std::string, bytes>> out;
    // A failure at any of these steps is handed down the chain to c, so one check after
    // opencontainer covers all three. It becomes a single entry under "!", which shows up in a
    // comparison instead of ending the test.
    tavrik::core::result<region> file = openfile(path);
    tavrik::core::result<fileinfo> f = file ? peekfile(*file) : file.error();
    if (f) settle(*f);
    tavrik::core::result<container> c = f ? opencontainer(*f) : f.error();
    if (!c) {
        out["!"] = {c.error().text, {}};
        return out;
    }
    tavrik::core::diagnostics problems;
    walk(
        std::make_shared<const container>(*c),
        [&](const item& it) {
            // A load that yields no bytes is entered as empty, so the member keeps its line in the
            // map and the comparison still sees that it is there.
            out[it.path] = {std::string(kindname(it.file.what)) + " " +
                                std::to_string(it.file.size) + " " + storedname(it.file.form),
                            loadfile(it.file).value().value_or(bytes{})};
        },
        problems);
    // The "! " prefix keeps a problem from taking the place of the member entry at the same path,
    // since both may exist. Several problems at one path leave the last one's text.
    for (const tavrik::core::diagnostic& p : problems)
        out["! " + p.path] = {p.text, {}};
    return out;
}

// A model file of `fill` bytes after its magic, told apart by `seed`.
bytes model(std::size_t fill, std::uint8_t seed)
{
    bytes b = fakefile("BMD0", fill);
    // The first four bytes are the magic that makes this a model to the listing, so the seed is
    // added from byte 4 on. The sum wraps at 256: a byte of 250 with seed 10 becomes 4. The file
    // is fill + 4 bytes long, so model(900, 3) is listed as 904.
    for (std::size_t k = 4; k < b.size(); ++k)
        b[k] = std::uint8_t(b[k] + seed);
    return b;
}

// The same hero model sits at a/0/1/0, a/0/1/2/0, named.narc/hero.tavrik and in other.narc, so a
// replacement that landed in the wrong copy would show up as a changed member elsewhere. Sizes and
// file names here are repeated in the expected lines and file lists of the tests and have to
// change together with them.
struct layout {
    tempdir dir;
    const bytes hero = model(600, 1);
    const bytes graphics = fakefile("RGCN", 300);
    bytes rom;
    layout()
    {
        wrom r;
        r.overlays = {bytes(16, 0)};
        r.root = {
            wfolder("a", {wfolder("0", {wfile("1", writenarc({hero, lz10(graphics),
                                                              lz10(writenarc(std::vector<bytes>{
                                                                  hero, fakefile("BTX0", 8)}))})),
                                        wfile("2", lz10(fakefile("BTX0", 100)))})}),
            wfile("named.narc", lz11(writenarc(std::vector<wentry>{
                                    wfile("hero.tavrik", hero),
                                    wfolder("sub", {wfile("x", fakefile("BCA0", 40))})}))),
            wfile("top.tavrik", model(2000, 2))};
        // Kept in memory as well as on disk, so that tests can read game.nds back after a run and
        // see that not a byte of it changed.
        rom = writerom(r);
        dir.put("game.nds", rom);
        dir.put("new.tavrik", model(900, 3));
        dir.put("small.tavrik", model(10, 4));
        // Compressed on disk but put over top.tavrik, which is stored plain: the copy must hold
        // the 5004 decompressed bytes, since the member's old form decides how it is stored and
        // not the form of the new file.
        dir.put("packed.tavrik", lz10(model(5000, 5)));
        dir.put("tex.nsbtx", fakefile("BTX0", 50));
        dir.put("graphics.ncgr", fakefile("RGCN", 500));
        dir.put("palette.nclr", fakefile("RLCN", 50));
        dir.put("other.narc", writenarc({hero}));
    }
};

} // namespace

// Four replacements in one run: one two archives deep with the inner one compressed, one in a
// compressed archive, one directly in the image and one of a compressed member.
TEST(replace, throughnestedcontainers)
{
    layout l;
    const auto before = contents(l.dir.path + "/game.nds");
    childrun r = runfiles({"--replace", "game.nds/a/0/1/2/0=new.tavrik",
                           "game.nds/named.narc/hero.tavrik=small.tavrik",
                           "game.nds/top.tavrik=packed.tavrik", "game.nds/a/0/1/1=graphics.ncgr",
                           "-o", "out.nds"},
                          l.dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // the graphics were compressed with no magic the listing knows, and are compressed again,
    // from two bytes back at the nearest as the original's nearest copy was
    const bytes graphics = *compress(fakefile("RGCN", 500), stored::lz10, {2, false});
    const std::string was = std::to_string(lz10(l.graphics).size());
    // One line for each replacement, in the order of the arguments. Sizes follow from the layout:
    // the hero is 4 + 600 = 604 bytes and new.tavrik 4 + 900 = 904. Of the four, the line for
    // top.tavrik, which grows from 2004 to 5004 bytes directly in the image, also reports a move.
    EXPECT_EQ(splitlines(r.out),
              (lines{"replaced model 904 plain game.nds/a/0/1/2/0: 904 bytes stored, 604 before",
                     "replaced model 14 plain game.nds/named.narc/hero.tavrik: 14 bytes stored, "
                     "604 before",
                     "replaced model 5004 plain game.nds/top.tavrik: 5004 bytes stored, 2004 "
                     "before, moved past the other files",
                     "replaced other 504 lz10 game.nds/a/0/1/1: " +
                         std::to_string(graphics.size()) + " bytes stored, " + was + " before"}));
    EXPECT_EQ(readback(l.dir.path + "/game.nds"), l.rom);
    auto after = contents(l.dir.path + "/out.nds");
    // as before, but for the members replaced and the sizes of the containers around them,
    // which are stored as they were
    auto want = before;
    want["a/0/1/2/0"] = {"model 904 plain", model(900, 3)};
    want["named.narc/hero.tavrik"] = {"model 14 plain", model(10, 4)};
    want["top.tavrik"] = {"model 5004 plain", model(5000, 5)};
    // The listing does not recognize these graphics as compressed, so contents gives the
    // compressed bytes as they lie, as a plain file of the stored size. The report above says
    // "other 504 lz10" for the same member, so the two lines differ on purpose.
    want["a/0/1/1"] = {"other " + std::to_string(graphics.size()) + " plain", graphics};
    for (const char* inner : {"a/0/1", "a/0/1/2", "named.narc"}) {
        SCOPED_TRACE(inner);
        const std::string& line = after[inner].first;
        // The text from the last space on is the stored form, " lz11" for named.narc. It has to be
        // compared before the entry is copied over below, or the check would compare the copy with
        // itself.
        EXPECT_EQ(line.substr(line.rfind(' ')),
                  want[inner].first.substr(want[inner].first.rfind(' ')));
        // An archive's bytes include the member replaced in it, so its size and content are taken
        // from the copy. What is inside it is still checked, since each inner member has an entry
        // of its own.
        want[inner] = after[inner];
    }
    // With the seven entries above accounted for, whatever else differs fails here, including a
    // "!" entry for damage that the original does not have.
    EXPECT_EQ(after, want);
    EXPECT_EQ(filesin(l.dir.path),
              (lines{"game.nds", "graphics.ncgr", "new.tavrik", "other.narc", "out.nds",
                     "packed.tavrik", "palette.nclr", "small.tavrik", "tex.nsbtx"}));
    // and so tavrik-files lists it, but for the lines of the members and archives changed
    const lines listed = splitlines(runfiles({"--all", "game.nds"}, l.dir.path).out);
    const lines now = splitlines(runfiles({"--all", "out.nds"}, l.dir.path).out);
    // The loop below indexes both listings with one k, so a different number of lines has to stop
    // the test here.
    ASSERT_EQ(listed.size(), now.size());
    // The four members replaced and the three archives around them. Each must end up with a
    // different line, so a replacement of the same size and form as the old member would fail the
    // loop below.
    const lines changed = {"a/0/1",     "a/0/1/1",    "a/0/1/2",
                           "a/0/1/2/0", "named.narc", "named.narc/hero.tavrik",
                           "top.tavrik"};
    for (std::size_t k = 0; k < listed.size(); ++k) {
        // The 9 is the length of "game.nds/", and the 8 below that of "out.nds/". A line ending in
        // game.nds/named.narc gives named.narc, which must then match the path on the same line of
        // the copy's listing.
        const std::string path = listed[k].substr(listed[k].find("game.nds/") + 9);
        EXPECT_EQ(now[k].substr(now[k].find("out.nds/") + 8), path);
        const bool same = std::find(changed.begin(), changed.end(), path) == changed.end();
        // Compares what stands before the path, such as "model 604 plain", and checks both ways:
        // lines of untouched members must be equal, and lines of the changed ones must not be.
        EXPECT_EQ(now[k].substr(0, now[k].find(" out.nds/")) ==
                      listed[k].substr(0, listed[k].find(" game.nds/")),
                  same)
            << path;
    }
}

// Archives on disk, plain and compressed: the copy is stored as the original was.
TEST(replace, archivesondisk)
{
    layout l;
    l.dir.put("packed.narc", lz11(writenarc({l.hero, fakefile("BTX0", 40)})));
    for (const char* name : {"other.narc", "packed.narc"}) {
        SCOPED_TRACE(name);
        // Both rounds write to out.narc, so the second one also shows that an existing file is
        // replaced when it is not one the run reads.
        childrun r = runfiles({"--replace", std::string(name) + "/0=new.tavrik", "-o", "out.narc"},
                              l.dir.path);
        EXPECT_EQ(r.status, 0) << r.err;
        // Seventeen characters reach just past "model 904 plain " to the first letter of
        // out.narc/0, which pins kind, size and form of member 0. An archive named on the command
        // line gets no line itself, so its first member comes first.
        EXPECT_EQ(splitlines(runfiles({"out.narc"}, l.dir.path).out).at(0).substr(0, 17),
                  "model 904 plain o");
        tavrik::core::result<region> was = openfile(l.dir.path + "/" + name),
                                     now = openfile(l.dir.path + "/out.narc");
        // The listing shows the forms of members and not of the archive named, so the form of the
        // file on disk is read directly. It is compared with the original's, which fits the plain
        // and the compressed archive alike.
        EXPECT_EQ(peekfile(*now)->form, peekfile(*was)->form);
    }
}

TEST(replace, refused)
{
    layout l;
    // A hard link is the same file under a second name, with no link to resolve, so a comparison
    // of path names alone would not catch that writing linked.nds means writing game.nds.
    ASSERT_EQ(::link((l.dir.path + "/game.nds").c_str(), (l.dir.path + "/linked.nds").c_str()), 0);
    fs::create_directory(l.dir.path + "/folder");
    struct refusedcase {
        const char* name;
        std::vector<std::string> args;
        std::string line; // after "tavrik-files: "
    };
    // Ends the refusals that are about a mismatch of kinds, which --force overrides. The other
    // cases end without it.
    const std::string force = " (--force replaces it all the same)";
    const std::string reads = ", which this run reads: name another file (the original is never "
                              "changed)";
    const refusedcase cases[] = {
        {"textures over a model",
         {"--replace", "game.nds/top.tavrik=tex.nsbtx", "-o", "out.nds"},
         "game.nds/top.tavrik: a model file, and tex.nsbtx a textures file" + force},
        {"an archive over a model",
         {"--replace", "game.nds/a/0/1/0=other.narc", "-o", "out.nds"},
         "game.nds/a/0/1/0: a model file, and other.narc an archive" + force},
        {"a palette over graphics",
         {"--replace", "game.nds/a/0/1/1=palette.nclr", "-o", "out.nds"},
         "game.nds/a/0/1/1: a 'RGCN' file, and palette.nclr a 'RLCN' file" + force},
        {"-o the container",
         {"--replace", "game.nds/top.tavrik=new.tavrik", "-o", "game.nds"},
         "-o game.nds is game.nds" + reads},
        {"-o a link to the container",
         {"--replace", "game.nds/top.tavrik=new.tavrik", "-o", "linked.nds"},
         "-o linked.nds is game.nds" + reads},
        {"-o the replacement",
         {"--replace", "game.nds/top.tavrik=new.tavrik", "-o", "new.tavrik"},
         "-o new.tavrik is new.tavrik" + reads},
        {"-o a folder",
         {"--replace", "game.nds/top.tavrik=new.tavrik", "-o", "folder"},
         "folder: is a folder"},
        {"-o in no folder",
         {"--replace", "game.nds/top.tavrik=new.tavrik", "-o", "none/out.nds"},
         "none/out.nds: cannot be written: No such file or directory"},
        {"no such member",
         {"--replace", "game.nds/a/9=new.tavrik", "-o", "out.nds"},
         "game.nds: has no member a/9; near it: a/0/"},
        {"no such file",
         {"--replace", "game.nds/top.tavrik=gone.tavrik", "-o", "out.nds"},
         "gone.tavrik: No such file or directory"},
        {"no member path",
         {"--replace", "game.nds=new.tavrik", "-o", "out.nds"},
         "--replace game.nds=new.tavrik: not CONTAINER/MEMBER=FILE, a member of a ROM image or "
         "archive on disk and the file to put in its place"},
        {"no '='",
         {"--replace", "game.nds/top.tavrik", "-o", "out.nds"},
         "--replace game.nds/top.tavrik: not CONTAINER/MEMBER=FILE, a member of a ROM image or "
         "archive on disk and the file to put in its place"},
        {"a member twice",
         {"--replace", "game.nds/top.tavrik=new.tavrik", "game.nds/top.tavrik=small.tavrik", "-o",
          "out.nds"},
         "game.nds/top.tavrik: replaced twice"},
        {"a member of a member replaced",
         {"--replace", "game.nds/a/0/1=other.narc", "game.nds/a/0/1/0=new.tavrik", "-o", "out.nds"},
         "game.nds/a/0/1/0: inside game.nds/a/0/1, which is replaced as well"},
        {"a container of a member replaced",
         {"--replace", "game.nds/a/0/1/0=new.tavrik", "game.nds/a/0/1=other.narc", "-o", "out.nds"},
         "game.nds/a/0/1: holds game.nds/a/0/1/0, which is replaced as well"},
        {"two files on disk",
         {"--replace", "game.nds/top.tavrik=new.tavrik", "other.narc/0=new.tavrik", "-o",
          "out.nds"},
         "other.narc/0: not in game.nds, where the members replaced before are (one file on disk "
         "a run)"},
        {"no -o",
         {"--replace", "game.nds/top.tavrik=new.tavrik"},
         "--replace needs -o NEW, the copy to write"},
        {"-o alone", {"game.nds", "-o", "out.nds"}, "-o goes with --replace"},
        {"--force alone", {"--force", "game.nds"}, "--force goes with --replace"},
        {"with a listing option",
         {"--all", "--replace", "game.nds/top.tavrik=new.tavrik", "-o", "out.nds"},
         "--replace writes one copy: no PATH, --all, --extract, --images or --json beside it"},
    };
    // Taken after the link and the folder are made, so that they count as present before the first
    // run. Each case is held to this same list, and an out.nds or temporary file left by one would
    // fail it.
    const lines files = filesin(l.dir.path);
    for (const refusedcase& c : cases) {
        SCOPED_TRACE(c.name);
        childrun r = runfiles(c.args, l.dir.path);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tavrik-files: " + c.line + "\n");
        EXPECT_EQ(filesin(l.dir.path), files);
    }
    // The lists above compare names alone, so the content of the image is checked here, after the
    // cases that name it or its link as the output.
    EXPECT_EQ(readback(l.dir.path + "/game.nds"), l.rom);
    // what --force lets through
    childrun r = runfiles(
        {"--replace", "game.nds/top.tavrik=tex.nsbtx", "--force", "-o", "out.nds"}, l.dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    // The kind follows the new bytes and not the member's name: top.tavrik now holds the 4 + 50 =
    // 54 bytes of tex.nsbtx and is listed as textures.
    EXPECT_EQ(contents(l.dir.path + "/out.nds")["top.tavrik"].first, "textures 54 plain");
}

TEST(replace, writefails)
{
    layout l;
    // a write past the file size limit: one line, and the temporary file removed
    childrun r = runchild("/usr/bin/prlimit",
                          {"--fsize=20000", TAVRIK_FILES, "--replace",
                           "game.nds/top.tavrik=packed.tavrik", "-o", "out.nds"},
                          l.dir.path);
    // Past the limit the system also sends SIGXFSZ, which by default ends the process. Status 1
    // with the one line therefore needs that signal not to take its default action. The copy must
    // be larger than 20000 bytes for the limit to be reached at all.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavrik-files: out.nds: cannot be written: File too large\n");
    const lines files = filesin(l.dir.path);
    // Eight is the number of files the layout puts in the folder, so a temporary file left behind
    // would make nine. A file added to the layout changes this number.
    EXPECT_EQ(files.size(), 8u);
    EXPECT_EQ(std::count(files.begin(), files.end(), "out.nds"), 0);
}

// The real archives in a ROM image, as games store them and compressed, with members replaced
// at every depth: read back member by member as before but for those, the header CRC holding.
TEST(replace, romofthesamples)
{
    TAVRIK_NEED_SAMPLES();
    tempdir dir;
    const bytes rom = samplerom(samplefiles(), 0);
    dir.put("s.nds", rom);
    const std::string samples = samplesdir() + "/";
    struct replacedcase {
        // The line serves twice: as the start of the program's report and as the entry that
        // contents gives for the member in the copy.
        std::string member, file, line; // the line's start, up to its stored size
    };
    const replacedcase cases[] = {
        {"c0/show.narc/4", "dragon.tavrik", "model 54856 plain"},
        {"c0/lobby/127", "lamp.tavrik", "model 1680 plain"},
        {"c0/a/0/8/1/144", "clock.nsbtx", "textures 672 plain"},
        {"c0/pack.narc/ball.tavrik", "phoenix.tavrik", "model 114340 rle"},
        {"c0/pack.narc/more/inner.narc/0/7", "tower.tavrik", "model 13732 plain"},
    };
    std::vector<std::string> args = {"--replace"};
    for (const replacedcase& c : cases)
        args.push_back("s.nds/" + c.member + "=" + samples + c.file);
    args.insert(args.end(), {"-o", "out.nds"});
    childrun r = runfiles(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    const lines said = splitlines(r.out);
    // The checks below pair said[k] with cases[k], which relies on one line for each replacement
    // in the order of the arguments.
    ASSERT_EQ(said.size(), std::size(cases));
    // show.narc grows past its room in the image, and moves
    EXPECT_EQ(said[0].substr(said[0].find(" before")),
              " before, in s.nds/c0/show.narc, which moved past the other files");
    // Read after the run, yet still the original's state, because the last check of the test shows
    // s.nds unchanged byte for byte.
    auto before = contents(dir.path + "/s.nds"), after = contents(dir.path + "/out.nds");
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const replacedcase& c = cases[k];
        SCOPED_TRACE(c.member);
        EXPECT_EQ(said[k].substr(0, said[k].find(':')),
                  "replaced " + c.line + " s.nds/" + c.member);
        // The bytes are compared once decompressed, so the member stored as rle must also come
        // back equal to the sample file.
        EXPECT_EQ(after[c.member], std::make_pair(c.line, samplebytes(c.file)));
        before[c.member] = after[c.member];
    }
    // the containers on the way keep their forms, and change only in size
    for (const char* inner : {"c0/show.narc", "c0/lobby", "c0/a/0/8/1", "c0/pack.narc",
                              "c0/pack.narc/more/inner.narc", "c0/pack.narc/more/inner.narc/0"}) {
        SCOPED_TRACE(inner);
        // These refer into the maps themselves, so the forms must be compared before the
        // assignment below overwrites what was refers to.
        const std::string &was = before[inner].first, &now = after[inner].first;
        EXPECT_EQ(was.substr(was.rfind(' ')), now.substr(now.rfind(' ')));
        before[inner] = after[inner];
    }
    EXPECT_EQ(after, before);
    const bytes out = readback(dir.path + "/out.nds");
    // The header's checksum covers the 0x15E bytes before it and is stored low byte first: bytes
    // 0x34 0x12 are read as 0x1234. Moving a file changes the image around the header, so the copy
    // needs a checksum that fits its own header.
    EXPECT_EQ(crc16(std::span(out).first(0x15E)), out[0x15E] | out[0x15F] << 8);
    EXPECT_EQ(readback(dir.path + "/s.nds"), rom);
}
