// quantise: the colours binned by their nearest 15-bit colour, the bins clustered in Oklab by
// median cut and k-means, each centre snapped to the 15-bit colour nearest to it in Oklab among
// the eight around it.
#include "ds/import/quantise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "ds/import/clusters.h"
#include "ds/import/oklab.h"
#include "ds/import/shown.h"

namespace tavrik::ds
{

namespace
{

// Builds a palette from weighted colours and, as a separate step, assigns the pixels of an image
// to a palette. In quantise, bins from makebins go through clustering, then snap, then
// bylightness, which has the last word on order and duplicates. mapcolours takes any palette and
// searches it through a tree. Both compare colours in Oklab after the same replicate widening, and
// the results of mapcolours are positions in the palette as passed, so reordering it afterwards
// breaks them.
constexpr widening shown = widening::replicate;

std::uint16_t nearest15(core::rgba c)
{
    return std::uint16_t(nearest5(c.r, shown) | nearest5(c.g, shown) << 5 |
                         nearest5(c.b, shown) << 10);
}

lab labof(std::uint16_t colour)
{
    return tolab(widencolour(colour, shown));
}

// One point per 15-bit colour met: the weighted mean of its colours in Oklab.
points makebins(std::span<const weighted> colours, std::vector<std::uint16_t>& keys)
{
    // Maps a 15-bit colour to its slot. The same slot numbers index keys, sums and p.weight, so
    // all three must grow together.
    std::unordered_map<std::uint16_t, std::size_t> at;
    std::vector<std::array<double, 3>> sums;
    points p;
    for (const weighted& w : colours) {
        // Skipping these keeps a bin of zero total weight from reaching the division below.
        if (w.weight <= 0) continue;
        auto [it, fresh] = at.try_emplace(nearest15(w.colour), keys.size());
        if (fresh) {
            keys.push_back(it->first);
            sums.push_back({});
            p.weight.push_back(0);
        }
        const lab c = tolab(w.colour);
        std::array<double, 3>& s = sums[it->second];
        s[0] += double(c.l) * w.weight;
        s[1] += double(c.a) * w.weight;
        s[2] += double(c.b) * w.weight;
        p.weight[it->second] += w.weight;
    }
    // Lightness 0.2 at weight 1 and 0.6 at weight 3 give (0.2 + 1.8) / 4 = 0.5.
    for (std::size_t i = 0; i < sums.size(); ++i)
        for (double s : sums[i])
            p.x.push_back(float(s / p.weight[i]));
    return p;
}

// The 15-bit colour nearest to `c` in Oklab among the eight around its sRGB value.
std::uint16_t snap(const lab& c)
{
    const std::array<float, 3> rgb = fromlab(c);
    std::array<std::array<unsigned, 2>, 3> around;
    for (std::size_t i = 0; i < 3; ++i) {
        const unsigned k = nearest5(int(std::lround(rgb[i])), shown);
        // The second candidate lies on the other side of the exact value, or one step down on an
        // exact hit. At the ends it repeats k: above 255, k is 31 and so is other, which leaves
        // fewer than eight distinct colours to try.
        const unsigned other = rgb[i] > widen5(k, shown) ? std::min(k + 1, 31u) : k > 0 ? k - 1 : 0;
        around[i] = {k, other};
    }
    std::uint16_t best = 0;
    float bestd = 1e30f;
    for (unsigned r : around[0])
        for (unsigned g : around[1])
            for (unsigned b : around[2]) {
                const std::uint16_t key = std::uint16_t(r | g << 5 | b << 10);
                if (float d = distance2(labof(key), c); d < bestd) bestd = d, best = key;
            }
    return best;
}

std::vector<std::uint16_t> bylightness(std::vector<std::uint16_t> palette)
{
    // Sorting by value first lets unique drop every duplicate, and the stable sort then keeps that
    // value order between colours of equal lightness, so the result does not depend on input
    // order.
    std::sort(palette.begin(), palette.end());
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    std::stable_sort(palette.begin(), palette.end(),
                     [](std::uint16_t x, std::uint16_t y) { return labof(x).l < labof(y).l; });
    return palette;
}

// Point i of the tree is palette[i], which lets mapcolours use a search result directly as a
// palette index.
kdtree labtree(std::span<const std::uint16_t> palette)
{
    std::vector<float> centres;
    for (std::uint16_t c : palette) {
        const lab l = labof(c);
        centres.insert(centres.end(), {l.l, l.a, l.b});
    }
    return maketree(std::move(centres), 3);
}

} // namespace

std::vector<std::uint16_t> quantise(std::span<const weighted> colours, std::size_t count,
                                    bool thorough)
{
    std::vector<std::uint16_t> keys;
    const points bins = makebins(colours, keys);
    if (count == 0 || keys.empty()) return {};
    // every colour's own nearest 15-bit colour fits: no palette does better
    if (keys.size() <= count) return bylightness(std::move(keys));
    std::vector<float> centres = mediancut(bins, count);
    kmeans(bins, centres, thorough ? 32 : 2);
    std::vector<std::uint16_t> palette;
    // Two centres can snap to the same colour; bylightness merges them, so the palette may end up
    // smaller than count.
    for (std::size_t k = 0; k + 2 < centres.size(); k += 3)
        palette.push_back(snap({centres[k], centres[k + 1], centres[k + 2]}));
    return bylightness(std::move(palette));
}

// `use` needs one flag per texel, in row order. An empty palette gives index 0 everywhere, so 0
// alone does not prove a match.
std::vector<std::size_t> mapcolours(const core::image& img, std::span<const std::uint8_t> use,
                                    std::span<const std::uint16_t> palette, bool dither)
{
    const std::size_t w = std::size_t(img.width), h = std::size_t(img.height);
    std::vector<std::size_t> out(w * h, 0);
    if (palette.empty()) return out;
    const kdtree tree = labtree(palette);
    auto find = [&](const lab& c) {
        const float x[3] = {c.l, c.a, c.b};
        return nearest(tree, x);
    };
    if (!dither) {
        // Each distinct colour is searched for once. Alpha stays out of the key, as it does not
        // affect the match: red 255, green 128, blue 0 gives 255 + 32768 = 33023.
        std::unordered_map<std::uint32_t, std::size_t> known;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (!use[i]) continue;
            const core::rgba c = img.texels[i];
            const std::uint32_t key = c.r | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16;
            auto [it, fresh] = known.try_emplace(key, 0);
            if (fresh) it->second = find(tolab(c));
            out[i] = it->second;
        }
        return out;
    }
    std::vector<lab> colours;
    for (std::uint16_t c : palette)
        colours.push_back(labof(c));
    // the error carried to this row and the next, one texel of margin at each end
    std::vector<lab> row(w + 2), next(w + 2);
    for (std::size_t y = 0; y < h; ++y) {
        const bool back = y % 2 == 1;
        for (std::size_t j = 0; j < w; ++j) {
            const std::size_t x = back ? w - 1 - j : j, i = y * w + x;
            // Error carried to an unused pixel is dropped here, not passed on.
            if (!use[i]) continue;
            const lab c = tolab(img.texels[i]), e = row[x + 1];
            // the carried error is bounded so that it cannot run away in a flat area
            const lab wanted{c.l + std::clamp(e.l, -0.2f, 0.2f), c.a + std::clamp(e.a, -0.1f, 0.1f),
                             c.b + std::clamp(e.b, -0.1f, 0.1f)};
            const std::size_t k = find(wanted);
            out[i] = k;
            // Measured from the clamped colour, so whatever the clamp cut off is lost too.
            const lab err{wanted.l - colours[k].l, wanted.a - colours[k].a,
                          wanted.b - colours[k].b};
            auto carry = [&](lab& to, float f) {
                to.l += err.l * f;
                to.a += err.a * f;
                to.b += err.b * f;
            };
            // These are buffer positions, one more than the texel's x. Going forward at x = 0,
            // ahead is 2 (texel 1) and behind is 0, the margin, which is written but not read. The
            // four shares add up to 16/16.
            const std::size_t ahead = back ? x : x + 2, behind = back ? x + 2 : x;
            carry(row[ahead], 7.f / 16);
            carry(next[behind], 3.f / 16);
            carry(next[x + 1], 5.f / 16);
            carry(next[ahead], 1.f / 16);
        }
        // The next row's error becomes current. The old buffer must be zeroed because carry adds
        // to what is there.
        row.swap(next);
        std::fill(next.begin(), next.end(), lab{});
    }
    return out;
}

} // namespace tavrik::ds
