// writepng through libpng's simplified interface: 8-bit RGBA, no colour conversion.
#include "texture/writepng.h"

#include <png.h>

#include <cstring>

// Checks the size, describes the image to libpng and writes it in one call, passing libpng's
// message on when that fails.
bool writepng(const std::string& path, const image& img, std::string& error)
{
    if (img.width <= 0 || img.height <= 0) {
        error = "an empty image cannot be written as PNG";
        return false;
    }
    png_image p;
    // libpng requires the fields not set here, its opaque pointer among them, to be zero.
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    p.width = png_uint_32(img.width);
    p.height = png_uint_32(img.height);
    p.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&p, path.c_str(), 0, img.texels.data(), 0, nullptr)) {
        error = p.message;
        png_image_free(&p);
        return false;
    }
    return true;
}
