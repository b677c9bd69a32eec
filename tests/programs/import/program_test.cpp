// The built tavrik-import: its lines and statuses, its errors one line each with nothing
// written, and its files read back by tavrik-files --images.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/writepng.h"
#include "ds/import/shown.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/importfixture.h"
#include "support/picture.h"

using namespace tavrik;
namespace fs = std::filesystem;

namespace
{

// Works inside the scratch folder, so the names in args are relative and the printed lines can be
// compared word for word, with no temporary path in them. Standard input is the null device: a
// read from it ends at once.
childrun runimport(const scratchdir& d, const std::vector<std::string>& args)
{
    return runchild(TAVRIK_IMPORT, args, d.path(""), {}, childinput::devnull, 60);
}

// Makes the folders on the way first, so a name such as "a/x.png" works in an empty scratch
// folder. The name comes back as given, relative to that folder, which is the form runimport's
// arguments take.
std::string writeimage(const scratchdir& d, const std::string& name, const core::image& img)
{
    std::string error;
    fs::create_directories(fs::path(d.path(name)).parent_path());
    EXPECT_TRUE(core::writepng(d.path(name), img, error)) << error;
    return name;
}

// A 4-colour texture as tavrik-files shows it, its colour 0 transparent.
core::image fourcolour(int width, int height)
{
    // The texture has a palette of its own and at most four colours, so the importer can store it
    // without loss: the tests expect "4-colour, exact" for it at each size used here.
    const randomtexture r = makerandom(ds::texformat::colour4, width, height, true, 11);
    return ds::showtexture(r.tex, r.palette, ds::widening::shift);
}

// Equal in what the DS stores: alpha, and each colour's 5-bit value where alpha is not 0.
bool samestored(const picture& p, const core::image& img)
{
    // The sizes are compared first because the loop counts by img's texels and indexes p's pixels
    // with the same number.
    if (p.width != img.width || p.height != img.height) return false;
    for (std::size_t i = 0; i < img.texels.size(); ++i) {
        const core::rgba a = p.pixels[i], b = img.texels[i];
        // Alpha must match in full. After this line a.a stands for both pixels, so one test of it
        // below is enough to skip the colours of a transparent pixel.
        if (a.a != b.a) return false;
        // Dropping the low three bits leaves the 5-bit value, however it was widened to 8 bits:
        // 136 and 140 both give 17 and count as equal, while 144 gives 18 and does not.
        if (a.a && (a.r >> 3 != b.r >> 3 || a.g >> 3 != b.g >> 3 || a.b >> 3 != b.b >> 3))
            return false;
    }
    return true;
}

} // namespace

// One image that can be stored exactly and one that cannot, in a single run without --format, so
// the program picks each format itself. The exact one is then followed all the way back to a PNG.
TEST(tavrikimport, writes)
{
    scratchdir d;
    const core::image four = fourcolour(16, 8);
    writeimage(d, "four.png", four);
    writeimage(d, "photo.png", photolike(32, 32, 1));
    const childrun r = runimport(d, {"four.png", "photo.png", "-o", "out.nsbtx"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = splitlines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], "four.png: texture 'four' 16x8 4-colour, exact");
    // Only the start and the unit of this line are fixed. The PSNR figure between them depends on
    // the encoder and may change without breaking the test.
    EXPECT_EQ(lines[1].rfind("photo.png: texture 'photo' 32x32 4x4, PSNR ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), " dB");
    // The size is asked of the file on disk, so the byte count in the summary is checked against
    // what was really written.
    const std::uintmax_t size = fs::file_size(d.path("out.nsbtx"));
    EXPECT_EQ(lines[2], "out.nsbtx: 2 textures, 2 palettes, " + std::to_string(size) + " bytes");

    // The pictures land in a folder named after the texture file: out.nsbtx gives back/out/. Each
    // line ends with the palette and how it was found, here by the texture's own name.
    const childrun pictures = runchild(TAVRIK_FILES, {"--images", "back", "out.nsbtx"}, d.path(""));
    EXPECT_EQ(pictures.status, 0) << pictures.err;
    EXPECT_EQ(pictures.out, "back/out/four.png 16x8 4-colour four name\n"
                            "back/out/photo.png 32x32 4x4 photo name\n");
    const std::optional<picture> back = readpicture(d.path("back/out/four.png"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(samestored(*back, four));
    // no temporary file is left beside it
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(d.path("")))
        files += e.is_regular_file();
    // The three are four.png, photo.png and out.nsbtx. The folder back is no regular file and adds
    // 0, and the iterator does not go down into it.
    EXPECT_EQ(files, 3u);
}

// A direct texture has no palette: tavrik-files --json says so with nulls.
TEST(tavrikimport, directlisted)
{
    scratchdir d;
    writeimage(d, "photo.png", photolike(16, 16, 4));
    ASSERT_EQ(runimport(d, {"--format", "direct", "photo.png", "-o", "d.nsbtx"}).status, 0);
    const childrun r =
        runchild(TAVRIK_FILES, {"--json", "--images", "back", "d.nsbtx"}, d.path(""));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"images\":[{\"png\":\"back/d/photo.png\",\"width\":16,\"height\":16,"
                     "\"format\":\"direct\",\"palette\":null,\"how\":null}]}\n");
}

// Runs that succeed but change something on the way: the size, the name or the palettes. A cut
// name is reported on standard error and the status stays 0.
TEST(tavrikimport, options)
{
    scratchdir d;
    writeimage(d, "odd.png", photolike(24, 20, 2));
    writeimage(d, "a_texture_with_a_long_name.png", fourcolour(8, 8));
    writeimage(d, "b.png", fourcolour(8, 16));
    // out holds the beginning of each image's line, in the order of the arguments; err is all of
    // standard error.
    struct run {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> out;
        std::string err;
    };
    // In the first row 24x20 becomes 32x16: 24 goes up to 32, while 20 goes down to the nearer 16.
    // In the others 'a_texture_with_a' is exactly the 16 bytes that fit.
    const run cases[] = {
        {"resized",
         {"--resize", "--format", "direct", "odd.png", "-o", "r.nsbtx"},
         {"odd.png: texture 'odd' 32x16 direct, PSNR"},
         ""},
        {"a long name",
         {"a_texture_with_a_long_name.png", "-o", "n.nsbtx"},
         {"a_texture_with_a_long_name.png: texture 'a_texture_with_a' 8x8 4-colour, exact"},
         "tavrik-import: a_texture_with_a_long_name.png: the name 'a_texture_with_a_long_name' is "
         "longer than the 16 bytes a name holds: cut to 'a_texture_with_a'\n"},
        {"one palette",
         {"--palette", "shared", "b.png", "a_texture_with_a_long_name.png", "-o", "p.nsbtx"},
         {"b.png: texture 'b' 8x16 4-colour, exact",
          "a_texture_with_a_long_name.png: texture 'a_texture_with_a' 8x8 4-colour, exact"},
         "tavrik-import: a_texture_with_a_long_name.png: the name 'a_texture_with_a_long_name' is "
         "longer than the 16 bytes a name holds: cut to 'a_texture_with_a'\n"},
    };
    for (const run& c : cases) {
        SCOPED_TRACE(c.name);
        const childrun r = runimport(d, c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        const std::vector<std::string> lines = splitlines(r.out);
        // One line more than the row lists: the summary of the written file comes last.
        ASSERT_EQ(lines.size(), c.out.size() + 1) << r.out;
        for (std::size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(lines[i].substr(0, c.out[i].size()), c.out[i]);
    }
    EXPECT_TRUE(splitlines(runimport(d, {"-o", "x.nsbtx", "odd.png", "--resize"}).out)[0].ends_with(
        ", resized from 24x20"));
    // two textures, two palettes in the file, and with --palette one
    auto last = [&](const std::vector<std::string>& args) {
        return splitlines(runimport(d, args).out).back();
    };
    EXPECT_TRUE(last({"b.png", "odd.png", "--resize", "-o", "x.nsbtx"})
                    .starts_with("x.nsbtx: 2 textures, 2 palettes, "));
    EXPECT_TRUE(last({"--palette", "p", "b.png", "odd.png", "--resize", "-o", "x.nsbtx"})
                    .starts_with("x.nsbtx: 2 textures, 1 palette, "));
}

// Each failure its own line, status 1, and no file written.
TEST(tavrikimport, failures)
{
    scratchdir d;
    writeimage(d, "odd.png", photolike(24, 16, 3));
    // 2048 is a power of two but above 1024, so big.png is read and then refused as a texture.
    // 5000 is past the 4096 limit on reading, so huge.png gets another message.
    writeimage(d, "big.png", photolike(2048, 8, 3));
    writeimage(d, "huge.png", photolike(5000, 8, 3));
    writeimage(d, "a/x.png", fourcolour(8, 8));
    writeimage(d, "b/x.png", fourcolour(8, 8));
    writeimage(d, "good.png", fourcolour(8, 8));
    d.write("text.png", {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'});
    struct failure {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    };
    // The whole of standard error is compared. The row with two bad images shows that the run does
    // not stop at the first, and that a good image beside them is not written alone. The last
    // row's folder "a" exists because a/x.png was put there above.
    const failure cases[] = {
        {"no texture size",
         {"odd.png", "-o", "out.nsbtx"},
         "tavrik-import: odd.png: 24x16 pixels: a texture's width and height are powers of two "
         "from 8 to 1024 (--resize makes them so)\n"},
        {"too large a side",
         {"big.png", "-o", "out.nsbtx"},
         "tavrik-import: big.png: 2048x8 pixels: a texture's width and height are powers of two "
         "from 8 to 1024 (--resize makes them so)\n"},
        {"past what is read",
         {"huge.png", "-o", "out.nsbtx"},
         "tavrik-import: huge.png: 5000x8 pixels: larger than any picture this reads (4096 a "
         "side)\n"},
        {"no PNG", {"text.png", "-o", "out.nsbtx"}, "tavrik-import: text.png: not a PNG image\n"},
        {"missing",
         {"none.png", "-o", "out.nsbtx"},
         "tavrik-import: none.png: cannot be read: No such file or directory\n"},
        {"over an input",
         {"good.png", "-o", "good.png"},
         "tavrik-import: good.png: is one of the images: -o must name another file\n"},
        {"one name twice",
         {"a/x.png", "b/x.png", "-o", "out.nsbtx"},
         "tavrik-import: b/x.png: its texture would be named 'x', as a/x.png's is\n"},
        {"every failure",
         {"odd.png", "text.png", "good.png", "-o", "out.nsbtx"},
         "tavrik-import: odd.png: 24x16 pixels: a texture's width and height are powers of two "
         "from 8 to 1024 (--resize makes them so)\ntavrik-import: text.png: not a PNG image\n"},
        {"no such format",
         {"--format", "8-colour", "good.png", "-o", "out.nsbtx"},
         "tavrik-import: --format: no format '8-colour' (--help lists the options)\n"},
        {"no output",
         {"good.png"},
         "tavrik-import: --output is required (--help lists the options)\n"},
        {"a folder for the output",
         {"good.png", "-o", "a"},
         "tavrik-import: a: cannot be written: Is a directory\n"},
    };
    for (const failure& c : cases) {
        SCOPED_TRACE(c.name);
        const childrun r = runimport(d, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        // The rows share one scratch folder, so a file left behind by one of them fails this check
        // in the later rows as well.
        EXPECT_FALSE(fs::exists(d.path("out.nsbtx")));
    }
    EXPECT_EQ(runimport(d, {"--version"}).out, "tavrik-import 0.9.0\n");
}
