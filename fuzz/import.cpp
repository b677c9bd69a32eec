// Fuzz target: the import's way from pixels to a texture file and back. Input: a PNG image (from
// its signature on), or byte 0 the format (0: chosen, 1-7, past 7 chosen), byte 1 the width and
// height codes (low and high two bits: 8 to 64), byte 2 the options (bit 0 dither, bit 1 fast, bit
// 2 a shared palette), then RGBA pixels, repeated where the input runs short. The file written
// must read back whole, every texture as encoded, and a texture said to be exact must show its
// image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/bytestream.h"
#include "core/readpng.h"
#include "core/readtex0.h"
#include "ds/import/encode.h"
#include "ds/import/psnr.h"
#include "ds/import/resize.h"
#include "ds/import/shown.h"
#include "ds/import/writetex0.h"

using namespace tavrik;

namespace
{

void check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

core::image rawimage(const std::uint8_t* data, std::size_t size)
{
    core::image img;
    img.width = 8 << (data[1] & 3);
    img.height = 8 << (data[1] >> 4 & 3);
    const std::size_t n = size - 3;
    for (std::size_t i = 0; i < std::size_t(img.width * img.height); ++i) {
        auto at = [&](std::size_t k) { return n ? data[3 + (4 * i + k) % n] : std::uint8_t(0); };
        img.texels.push_back({at(0), at(1), at(2), at(3)});
    }
    return img;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    ds::encodeoptions o;
    core::image img;
    if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) {
        core::result<core::image> png = core::readpngbytes({data, size});
        if (!png) return 0;
        check(png->texels.size() == std::size_t(png->width) * std::size_t(png->height), "png size");
        if (png->width > 256 || png->height > 256) return 0;
        img = ds::resizeimage(*png, std::min(64, ds::textureside(png->width)),
                              std::min(64, ds::textureside(png->height)));
    } else {
        if (data[0] >= 1 && data[0] <= 7) o.format = ds::texformat(data[0]);
        o.dither = data[2] & 1;
        o.q = data[2] & 2 ? ds::quality::fast : ds::quality::best;
        if (data[2] & 4) o.palette = "shared";
        img = rawimage(data, size);
    }
    const ds::sourceimage images[] = {{"a", img}, {"b", img}};
    const ds::textureset set = ds::encodetextures(images, o);
    check(set.textures.size() == 2, "two textures");
    std::vector<ds::texentry> textures;
    for (const ds::encodedtexture& e : set.textures) {
        std::vector<std::uint16_t> palette;
        if (e.palette >= 0) palette = set.palettes[std::size_t(e.palette)].colours;
        if (e.exact) {
            bool shows = false;
            for (ds::widening w : ds::allwidenings)
                shows |= ds::sameview(ds::showtexture(e.tex, palette, w), img);
            check(shows, "an exact texture shows its image");
        }
        textures.push_back(e.tex);
    }
    core::result<std::vector<std::uint8_t>> file = ds::writetex0(textures, set.palettes);
    check(bool(file), "the block is written");
    core::bytestream s{*file};
    core::seekto(s, 4);
    int texnum = 0, palnum = 0;
    std::optional<std::vector<core::matinfo>> back = core::readtex0(s, 0, texnum, palnum, {});
    check(back && texnum == 2 && palnum == int(set.palettes.size()), "the block reads back");
    for (std::size_t i = 0; i < 2; ++i)
        check((*back)[i].texdata == textures[i].texels && (*back)[i].spdata == textures[i].index,
              "the texels read back");
    return 0;
}
