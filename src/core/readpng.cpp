// readpngbytes through libpng's simplified interface, which converts every PNG to 8-bit RGBA.
#include "core/readpng.h"

#include <png.h>

#include <cstring>

namespace tavrik::core
{

result<image> readpngbytes(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < sizeof signature ||
        std::memcmp(bytes.data(), signature, sizeof signature) != 0) {
        return failure("not a PNG image", 0);
    }
    png_image p;
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    auto fail = [&]() -> result<image> {
        diagnostic why = failure(p.message[0] ? p.message : "a damaged PNG image");
        png_image_free(&p);
        return why;
    };
    if (!png_image_begin_read_from_memory(&p, bytes.data(), bytes.size())) return fail();
    if (p.width == 0 || p.height == 0 || p.width > maxpngside || p.height > maxpngside) {
        diagnostic why = failure(std::to_string(p.width) + "x" + std::to_string(p.height) +
                                 " pixels: larger than any picture this reads (" +
                                 std::to_string(maxpngside) + " a side)");
        png_image_free(&p);
        return why;
    }
    p.format = PNG_FORMAT_RGBA;
    image img;
    img.width = int(p.width);
    img.height = int(p.height);
    img.texels.resize(std::size_t(p.width) * p.height);
    if (!png_image_finish_read(&p, nullptr, img.texels.data(), 0, nullptr)) return fail();
    return img;
}

} // namespace tavrik::core
