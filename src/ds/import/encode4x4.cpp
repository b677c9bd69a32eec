// encode4x4exact, encode4x4 and limit4x4 over the images' blocks.
#include "ds/import/encode4x4.h"

#include <algorithm>

#include "ds/import/block4x4.h"
#include "ds/import/palette4x4.h"
#include "ds/import/psnr.h"
#include "ds/import/share4x4.h"

namespace tavrik::ds
{

namespace
{

std::vector<blocktarget> targetsof(const core::image& img)
{
    std::vector<blocktarget> out;
    for (int by = 0; by < img.height / 4; ++by)
        for (int bx = 0; bx < img.width / 4; ++bx)
            out.push_back(maketarget(img, bx, by));
    return out;
}

texentry entryof(const core::image& img)
{
    texentry t;
    t.format = texformat::block4x4;
    t.width = img.width;
    t.height = img.height;
    return t;
}

const blockcode& bestof(const blockchoice& c)
{
    return c.quad.error < c.pair.error ? c.quad : c.pair;
}

// Places the codes of every block, four- and three-colour ones first, so that the two-colour
// ones can reuse their halves.
std::vector<storedblock> placeall(palette4x4& p, std::span<const blocktarget> targets,
                                  std::span<const blockcode> codes, widening w)
{
    std::vector<storedblock> out(codes.size());
    for (bool four : {true, false})
        for (std::size_t i = 0; i < codes.size(); ++i)
            if ((codes[i].mode == 0 || codes[i].mode == 2) == four)
                out[i] = place(p, targets[i], codes[i], w);
    return out;
}

// The group from every block's stored form, the images' blocks one image after the other.
encodedgroup groupof(std::span<const core::image> images, const std::vector<storedblock>& blocks,
                     std::vector<std::uint16_t> palette)
{
    encodedgroup g;
    std::size_t first = 0;
    for (const core::image& img : images) {
        const std::size_t n = std::size_t(img.width / 4) * std::size_t(img.height / 4);
        texentry t = entryof(img);
        storeblocks(std::span(blocks).subspan(first, n), t);
        first += n;
        g.textures.push_back(std::move(t));
    }
    g.palette = std::move(palette);
    if (g.palette.empty()) g.palette = {0, 0};
    return g;
}

} // namespace

std::size_t pairbudget(std::size_t blocks)
{
    return std::clamp<std::size_t>(blocks / 4, std::min<std::size_t>(blocks, 1024), 4096);
}

std::optional<encodedgroup> encode4x4exact(std::span<const core::image> images)
{
    std::vector<blocktarget> targets;
    for (const core::image& img : images) {
        std::vector<blocktarget> t = targetsof(img);
        targets.insert(targets.end(), t.begin(), t.end());
    }
    for (widening w : allwidenings) {
        std::vector<blockcode> codes;
        for (const blocktarget& t : targets) {
            std::optional<blockcode> code = exactblock(t, w);
            if (!code) break;
            codes.push_back(*code);
        }
        if (codes.size() != targets.size()) continue;
        palette4x4 p;
        const std::vector<storedblock> blocks = placeall(p, targets, codes, w);
        if (p.size() > maxpairs) return std::nullopt;
        return groupof(images, blocks, std::move(p.colours));
    }
    return std::nullopt;
}

encodedgroup encode4x4(std::span<const core::image> images, quality q, std::size_t budget)
{
    std::vector<blocktarget> targets;
    for (const core::image& img : images) {
        std::vector<blocktarget> t = targetsof(img);
        targets.insert(targets.end(), t.begin(), t.end());
    }
    std::vector<blockchoice> choices;
    std::vector<blockcode> codes;
    for (const blocktarget& t : targets) {
        choices.push_back(searchblock(t, q));
        codes.push_back(bestof(choices.back()));
    }
    if (budget == 0) budget = pairbudget(targets.size());
    budget = std::min(budget, maxpairs);
    palette4x4 p;
    std::vector<storedblock> blocks = placeall(p, targets, codes, widening::replicate);
    if (p.size() > budget) {
        p = {};
        blocks = shareblocks(targets, choices, budget, q, p);
    }
    return groupof(images, blocks, std::move(p.colours));
}

core::image limit4x4(const core::image& img, quality q)
{
    core::image out = img;
    const int bw = img.width / 4;
    for (int by = 0; by < img.height / 4; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const blockcode code = bestof(searchblock(maketarget(img, bx, by), q));
            const std::array<core::rgba, 4> c =
                showcolours(code.mode, code.colours, widening::replicate);
            for (int i = 0; i < 16; ++i)
                out.texels[std::size_t((by * 4 + i / 4) * img.width + bx * 4 + i % 4)] =
                    c[code.texels >> (2 * i) & 3];
        }
    return out;
}

} // namespace tavrik::ds
