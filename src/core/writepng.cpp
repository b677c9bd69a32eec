// writepng through libpng's simplified interface: 8-bit RGBA, no colour conversion; the file
// through writewhole.
#include "core/writepng.h"

#include <png.h>

#include <cstring>

namespace tavrik::core
{

namespace
{

bool start(png_image& p, const image& img, std::string& error)
{
    // Checked before the unsigned casts below, which would turn a width of -1 into 4294967295.
    if (img.width <= 0 || img.height <= 0) {
        error = "an empty image cannot be written as PNG";
        return false;
    }
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    p.width = png_uint_32(img.width);
    p.height = png_uint_32(img.height);
    p.format = PNG_FORMAT_RGBA;
    return true;
}

bool finish(png_image& p, int written, std::string& error)
{
    if (written) return true;
    error = p.message;
    png_image_free(&p);
    return false;
}

} // namespace

bool writepng(const outpath& where, const image& img, std::string& error, const inputfiles* inputs)
{
    std::vector<std::uint8_t> png;
    // The whole PNG is encoded in memory first, so an encoding failure returns before the
    // destination is touched.
    if (!writepngbytes(img, png, error)) return false;
    result<void> done = writewhole(where, png, inputs);
    if (!done) error = done.error().text;
    return bool(done);
}

bool writepng(const std::string& path, const image& img, std::string& error)
{
    return writepng(named(path), img, error);
}

bool writepngbytes(const image& img, std::vector<std::uint8_t>& out, std::string& error)
{
    png_image p;
    if (!start(p, img, error)) return false;
    // the first call gives the size, the second writes
    png_alloc_size_t size = 0;
    // With a null buffer libpng only stores the needed byte count in size. The row stride of 0
    // means rows packed without gaps, width * 4 bytes each, as texels holds them.
    if (!finish(p, png_image_write_to_memory(&p, nullptr, &size, 0, img.texels.data(), 0, nullptr),
                error))
        return false;
    out.resize(size);
    if (!finish(p,
                png_image_write_to_memory(&p, out.data(), &size, 0, img.texels.data(), 0, nullptr),
                error))
        return false;
    // The second call sets size to the bytes it really wrote, so out ends exactly where the PNG
    // does.
    out.resize(size);
    return true;
}

} // namespace tavrik::core
