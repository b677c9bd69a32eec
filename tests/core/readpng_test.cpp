// readpngbytes on PNG images of every kind libpng writes: grey, palette with transparency,
// 16-bit, interlaced; damaged ones are errors, never a crash.
#include <gtest/gtest.h>

#include <png.h>

#include <vector>

#include "core/readpng.h"

using namespace tavrik::core;

namespace
{

// Builds tiny PNG files in memory with libpng, in the layout a pngkind asks for, and hands their
// bytes to readpngbytes, so the reader is tested without files on disk. makepng runs libpng's
// writer with append as its output function, which gathers the written bytes in a vector. The
// first test compares two corner pixels of each decoded image with literal values; the second
// starts from one good image and cuts or alters it. A default pngkind is 8-bit RGBA, so a row of
// two pixels takes 8 bytes.
struct pngkind {
    int colortype = PNG_COLOR_TYPE_RGBA;
    int depth = 8;
    bool interlaced = false;
    std::vector<png_color> palette{};
    // Alpha by palette index, from 0 up; palette entries past its end are opaque.
    std::vector<png_byte> transparency{};
};

void append(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// A 2 x 2 PNG of the kind, its rows as given.
std::vector<std::uint8_t> makepng(const pngkind& k, std::vector<std::vector<png_byte>> rows)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng keeps the address of out and append gets it back through png_get_io_ptr, so out must
    // outlive the writer.
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, 2, 2, k.depth, k.colortype,
                 k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette and its alpha must be set before png_write_info, which writes them ahead of the
    // pixels.
    if (!k.palette.empty()) png_set_PLTE(png, info, k.palette.data(), int(k.palette.size()));
    if (!k.transparency.empty())
        png_set_tRNS(png, info, k.transparency.data(), int(k.transparency.size()), nullptr);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    // png_write_image makes the Adam7 passes itself, so interlaced images are given as whole rows
    // too.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

TEST(readpngbytes, kinds)
{
    struct kindcase {
        const char* name;
        pngkind kind;
        std::vector<std::vector<png_byte>> rows;
        rgba first, last; // the top left and bottom right pixels
    };
    // Packed pixels start at the top bits: at 1 bit 0x80 is white then black and 0x40 black then
    // white; at 4 bits 0x10 is index 1 then 0. Both palette pixels checked are thus index 0, whose
    // colour must survive alpha 0.
    const kindcase cases[] = {
        {"16-bit RGB, scaled to 8 bits",
         {PNG_COLOR_TYPE_RGB, 16},
         {{0x80, 0x80, 0, 0, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6},
          {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x7F, 0xFF, 0, 0}},
         {128, 0, 255, 255},
         {255, 127, 0, 255}},
        {"grey",
         {PNG_COLOR_TYPE_GRAY, 8},
         {{77, 0}, {0, 200}},
         {77, 77, 77, 255},
         {200, 200, 200, 255}},
        {"grey and alpha",
         {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
         {{200, 50, 0, 0}, {0, 0, 9, 255}},
         {200, 200, 200, 50},
         {9, 9, 9, 255}},
        {"1-bit grey",
         {PNG_COLOR_TYPE_GRAY, 1},
         {{0x80}, {0x40}},
         {255, 255, 255, 255},
         {255, 255, 255, 255}},
        {"palette with transparency",
         {PNG_COLOR_TYPE_PALETTE, 4, false, {{10, 20, 30}, {40, 50, 60}}, {0, 128}},
         {{0x01}, {0x10}},
         {10, 20, 30, 0},
         {10, 20, 30, 0}},
        {"interlaced RGBA",
         {PNG_COLOR_TYPE_RGBA, 8, true},
         {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}},
         {1, 2, 3, 4},
         {13, 14, 15, 16}},
    };
    for (const kindcase& c : cases) {
        SCOPED_TRACE(c.name);
        const result<image> img = readpngbytes(makepng(c.kind, c.rows));
        ASSERT_TRUE(img) << img.error().text;
        EXPECT_EQ(img->width, 2);
        EXPECT_EQ(img->height, 2);
        ASSERT_EQ(img->texels.size(), 4u);
        EXPECT_EQ(img->texels[0], c.first);
        EXPECT_EQ(img->texels[3], c.last);
    }
}

TEST(readpngbytes, damaged)
{
    const std::vector<std::uint8_t> good =
        makepng({}, {std::vector<png_byte>(8, 7), std::vector<png_byte>(8, 9)});
    ASSERT_TRUE(readpngbytes(good));
    EXPECT_EQ(readpngbytes(std::vector<std::uint8_t>{'G', 'I', 'F', '8'}).error().text,
              "not a PNG image");
    // The cuts leave the signature alone, end inside IHDR (bytes 8 to 32), end in the next chunk's
    // header, and drop the last 20 bytes: IEND (12), the data's CRC (4) and the last 4 data bytes.
    for (std::size_t cut : {std::size_t{8}, std::size_t{20}, std::size_t{40}, good.size() - 20}) {
        SCOPED_TRACE(cut);
        const result<image> img = readpngbytes(std::span(good).first(cut));
        EXPECT_FALSE(img);
    }
    std::vector<std::uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x40; // inside the image data: its CRC no longer holds
    EXPECT_FALSE(readpngbytes(flipped));
}
