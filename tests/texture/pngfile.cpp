// readpngfile for the texture tests.
#include "pngfile.h"

#include <png.h>

#include <cstring>

std::optional<image> readpngfile(const std::string& path)
{
    png_image p;
    // libpng needs the structure zeroed and its version set before reading begins.
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&p, path.c_str())) return std::nullopt;
    // Set between begin and finish, this makes libpng convert to RGBA; stride 0 below packs the
    // rows.
    p.format = PNG_FORMAT_RGBA;
    image img;
    img.width = int(p.width);
    img.height = int(p.height);
    img.texels.resize(std::size_t(p.width) * p.height);
    if (!png_image_finish_read(&p, nullptr, img.texels.data(), 0, nullptr)) {
        png_image_free(&p);
        return std::nullopt;
    }
    return img;
}
