// Measures the texture encoders on PNG images: for each, the 4x4 encoder's PSNR at both
// qualities against the limit (every block's best code with colours of its own), with the
// palette's pairs, and the quantiser's PSNR at 16 and 256 colours. Run by tools/measure-textures.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/filebytes.h"
#include "core/readpng.h"
#include "ds/import/encode4x4.h"
#include "ds/import/palettes.h"
#include "ds/import/psnr.h"
#include "ds/import/resize.h"
#include "ds/import/shown.h"

using namespace tavrik;

namespace
{

double psnrof(const core::image& img, const ds::encodedgroup& g)
{
    return ds::psnr(
        ds::measure(img, ds::showtexture(g.textures[0], g.palette, ds::widening::replicate)));
}

} // namespace

int main(int argc, char** argv)
{
    // arguments: [--budget PAIRSPERBLOCK] IMAGE.png...
    double perblock = 0;
    std::printf("%-24s %9s %7s %7s %7s %7s %7s %7s %7s %7s\n", "image", "size", "limit", "best",
                "pairs", "fast", "pairs", "16col", "16dith", "256col");
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--budget" && i + 1 < argc) {
            perblock = std::atof(argv[++i]);
            continue;
        }
        core::result<std::vector<std::uint8_t>> bytes = core::readfile(argv[i]);
        core::result<core::image> img = bytes ? core::readpngbytes(*bytes) : bytes.error();
        if (!img) {
            std::fprintf(stderr, "%s: %s\n", argv[i], img.error().text.c_str());
            return 1;
        }
        core::image t =
            ds::resizeimage(*img, ds::textureside(img->width), ds::textureside(img->height));
        for (core::rgba& c : t.texels)
            c.a = 255;
        const std::size_t blocks = std::size_t(t.width / 4) * std::size_t(t.height / 4);
        const std::size_t budget = perblock > 0 ? std::size_t(double(blocks) * perblock) : 0;
        const std::span<const core::image> one(&t, 1);
        const ds::encodedgroup best = ds::encode4x4(one, ds::quality::best, budget);
        const ds::encodedgroup fast = ds::encode4x4(one, ds::quality::fast, budget);
        const double limit = ds::psnr(ds::measure(t, ds::limit4x4(t, ds::quality::best)));
        const ds::encodedgroup c16 =
            ds::encodelossy(one, ds::texformat::colour16, false, ds::quality::best);
        const ds::encodedgroup d16 =
            ds::encodelossy(one, ds::texformat::colour16, true, ds::quality::best);
        const ds::encodedgroup c256 =
            ds::encodelossy(one, ds::texformat::colour256, false, ds::quality::best);
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        std::printf("%-24s %4dx%-4d %7.2f %7.2f %7zu %7.2f %7zu %7.2f %7.2f %7.2f\n", name.c_str(),
                    t.width, t.height, limit, psnrof(t, best), best.palette.size() / 2,
                    psnrof(t, fast), fast.palette.size() / 2, psnrof(t, c16), psnrof(t, d16),
                    psnrof(t, c256));
    }
    return 0;
}
