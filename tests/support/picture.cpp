// readpicture and readpicturebytes: PNG files and PNG bytes as RGBA pictures for the tests.
#include "picture.h"

#include <png.h>

namespace
{

// Finishes a read begun on `p` (a PNG whose header was read); none when the data is bad.
std::optional<picture> finishread(png_image& p)
{
    p.format = PNG_FORMAT_RGBA;
    picture pic;
    pic.width = static_cast<int>(p.width);
    pic.height = static_cast<int>(p.height);
    pic.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    if (!png_image_finish_read(&p, nullptr, pic.pixels.data(), 0, nullptr)) {
        png_image_free(&p);
        return std::nullopt;
    }
    return pic;
}

} // namespace

std::optional<picture> readpicture(const std::string& path)
{
    png_image p{};
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&p, path.c_str())) return std::nullopt;
    return finishread(p);
}

std::optional<picture> readpicturebytes(const std::string& png)
{
    png_image p{};
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&p, png.data(), png.size())) return std::nullopt;
    return finishread(p);
}
