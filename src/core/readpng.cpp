// readpngbytes through libpng: palette, grey and 16-bit images expanded to 8-bit RGBA, the values
// as the file stores them (a 16-bit value scaled to 8 bits, no gamma applied), as image editors
// and browsers show them.
#include "core/readpng.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace tavrik::core
{

namespace
{

struct source {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    std::string message; // libpng's error, when it gives one
};

void readfrom(png_structp png, png_bytep out, png_size_t n)
{
    source& s = *static_cast<source*>(png_get_io_ptr(png));
    if (n > s.bytes.size() - s.at) png_error(png, "the PNG image ends early");
    std::memcpy(out, s.bytes.data() + s.at, n);
    s.at += n;
}

void onerror(png_structp png, png_const_charp message)
{
    static_cast<source*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void onwarning(png_structp, png_const_charp) {}

// The steps of libpng that may fail, each in a function that holds no C++ object, since libpng
// leaves them by longjmp: the header with the transforms to 8-bit RGBA, then the rows.
bool readheader(png_structp png, png_infop info, source* s)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, s, readfrom);
    png_read_info(png, info);
    png_set_expand(png); // palette to RGB, grey below 8 bits to 8, transparency to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool readrows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

} // namespace

result<image> readpngbytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return failure("not a PNG image", 0);
    source s{bytes, 0, ""};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, onerror, onwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return failure("no memory for the PNG image");
    }
    auto fail = [&](std::string text) -> result<image> {
        png_destroy_read_struct(&png, &info, nullptr);
        return failure(std::move(text));
    };
    if (!readheader(png, info, &s))
        return fail(s.message.empty() ? "a damaged PNG image" : s.message);
    const png_uint_32 width = png_get_image_width(png, info),
                      height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > png_uint_32(maxpngside) ||
        height > png_uint_32(maxpngside))
        return fail(std::to_string(width) + "x" + std::to_string(height) +
                    " pixels: larger than any picture this reads (" + std::to_string(maxpngside) +
                    " a side)");
    image img;
    img.width = int(width);
    img.height = int(height);
    img.texels.resize(std::size_t(width) * height);
    std::vector<png_bytep> rows;
    for (png_uint_32 y = 0; y < height; ++y)
        rows.push_back(reinterpret_cast<png_bytep>(img.texels.data() + std::size_t(y) * width));
    if (!readrows(png, rows.data()))
        return fail(s.message.empty() ? "a damaged PNG image" : s.message);
    png_destroy_read_struct(&png, &info, nullptr);
    return img;
}

} // namespace tavrik::core
