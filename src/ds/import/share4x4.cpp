// shareblocks: each block's own pair (or the two pairs of its four colours) a point of six
// dimensions; median cut and k-means make the palette's pairs; pairs that four-colour blocks
// want side by side are put side by side; each block then takes the best code the palette
// offers near its own colours, and with `best` the pairs are fitted again by least squares to
// the texels that read them.
#include "ds/import/share4x4.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "ds/import/clusters.h"

namespace tavrik::ds
{

namespace
{

constexpr widening shown = widening::replicate;

float brightness(std::uint16_t c)
{
    return 2.f * widen5(c, shown) + 4.f * widen5(c >> 5, shown) + widen5(c >> 10, shown);
}

// A pair as a point: the darker colour first, each widened.
std::array<float, 6> pairpoint(std::uint16_t a, std::uint16_t b)
{
    if (brightness(a) > brightness(b) || (brightness(a) == brightness(b) && a > b)) std::swap(a, b);
    return {float(widen5(a, shown)), float(widen5(a >> 5, shown)), float(widen5(a >> 10, shown)),
            float(widen5(b, shown)), float(widen5(b >> 5, shown)), float(widen5(b >> 10, shown))};
}

std::uint16_t snapped(const float* c)
{
    return std::uint16_t(nearest5(int(std::lround(c[0])), shown) |
                         nearest5(int(std::lround(c[1])), shown) << 5 |
                         nearest5(int(std::lround(c[2])), shown) << 10);
}

bool wantsfour(const blockchoice& c)
{
    return c.quad.error < c.pair.error;
}

// The pairs a block's own best code is made of: one, or two for three or four colours (the
// darker two and the lighter ones).
std::vector<std::array<std::uint16_t, 2>> ownpairs(const blockchoice& c)
{
    if (!wantsfour(c)) return {{c.pair.colours[0], c.pair.colours[1]}};
    std::array<std::uint16_t, 4> q = c.quad.colours;
    if (c.quad.mode == 0) q[3] = q[2];
    std::sort(q.begin(), q.end(),
              [](std::uint16_t x, std::uint16_t y) { return brightness(x) < brightness(y); });
    return {{q[0], q[1]}, {q[2], q[3]}};
}

// The palette's pairs from the blocks' own: clustered, snapped, duplicates dropped.
std::vector<std::array<std::uint16_t, 2>> clusterpairs(std::span<const blockchoice> choices,
                                                       std::size_t budget, quality q)
{
    points p;
    p.dims = 6;
    for (const blockchoice& c : choices)
        for (const auto& [a, b] : ownpairs(c)) {
            const std::array<float, 6> x = pairpoint(a, b);
            p.x.insert(p.x.end(), x.begin(), x.end());
            p.weight.push_back(wantsfour(c) ? 8 : 16);
        }
    std::vector<float> centres = mediancut(p, budget);
    if (q == quality::best) kmeans(p, centres, 6);
    std::vector<std::array<std::uint16_t, 2>> pairs;
    for (std::size_t k = 0; k + 5 < centres.size(); k += 6)
        pairs.push_back({snapped(&centres[k]), snapped(&centres[k + 3])});
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

kdtree pairtree(std::span<const std::uint16_t> colours)
{
    std::vector<float> centres;
    for (std::size_t k = 0; k + 1 < colours.size(); k += 2) {
        const std::array<float, 6> x = pairpoint(colours[k], colours[k + 1]);
        centres.insert(centres.end(), x.begin(), x.end());
    }
    return maketree(std::move(centres), 6);
}

std::size_t findroot(std::vector<std::size_t>& parent, std::size_t x)
{
    while (parent[x] != x)
        x = parent[x] = parent[parent[x]];
    return x;
}

// The pairs in an order where those that four-colour blocks would read together lie side by
// side: the heaviest links first, each pair with at most two neighbours and no loop.
std::vector<std::array<std::uint16_t, 2>> arrange(std::vector<std::array<std::uint16_t, 2>> pairs,
                                                  std::span<const blockchoice> choices)
{
    std::vector<std::uint16_t> flat;
    for (const auto& [a, b] : pairs)
        flat.insert(flat.end(), {a, b});
    const kdtree tree = pairtree(flat);
    std::map<std::pair<std::size_t, std::size_t>, double> links;
    for (const blockchoice& c : choices) {
        if (!wantsfour(c)) continue;
        const auto own = ownpairs(c);
        const std::array<float, 6> x = pairpoint(own[0][0], own[0][1]);
        const std::array<float, 6> y = pairpoint(own[1][0], own[1][1]);
        std::size_t u = nearest(tree, x.data()), v = nearest(tree, y.data());
        if (u == v) continue;
        links[{std::min(u, v), std::max(u, v)}] += double(c.pair.error - c.quad.error);
    }
    std::vector<std::pair<double, std::pair<std::size_t, std::size_t>>> order;
    for (const auto& [uv, weight] : links)
        order.push_back({weight, uv});
    std::sort(order.begin(), order.end(),
              [](const auto& x, const auto& y) { return x.first > y.first; });
    const std::size_t n = pairs.size();
    std::vector<std::size_t> parent(n), degree(n, 0);
    std::vector<std::array<std::size_t, 2>> next(n, {n, n});
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    for (const auto& [weight, uv] : order) {
        const auto [u, v] = uv;
        if (degree[u] == 2 || degree[v] == 2 || findroot(parent, u) == findroot(parent, v))
            continue;
        parent[findroot(parent, u)] = findroot(parent, v);
        next[u][degree[u]++] = v;
        next[v][degree[v]++] = u;
    }
    std::vector<std::array<std::uint16_t, 2>> out;
    std::vector<bool> placed(n, false);
    for (std::size_t start = 0; start < n; ++start) {
        if (placed[start] || degree[start] == 2) continue;
        for (std::size_t at = start, from = n; at != n && !placed[at];) {
            placed[at] = true;
            out.push_back(pairs[at]);
            const std::size_t to = next[at][0] != from ? next[at][0] : next[at][1];
            from = at;
            at = to;
        }
    }
    return out;
}

struct assigned {
    storedblock block;
    std::int64_t error = 0;
};

// The best code for the block among the palette's pairs near its own and the runs of two
// pairs that they begin or end.
assigned bestcode(const blocktarget& t, const blockchoice& c,
                  std::span<const std::uint16_t> palette, const kdtree& tree,
                  std::size_t candidates, std::vector<std::size_t>& near)
{
    assigned best{{}, -1};
    auto offer = [&](unsigned mode, std::size_t at) {
        const blockcode code = evaluate(t, mode, coloursat(palette, at, mode));
        if (best.error < 0 || code.error < best.error) best = {{mode, at, code.texels}, code.error};
    };
    const std::size_t pairs = palette.size() / 2;
    for (const auto& [a, b] : ownpairs(c)) {
        const std::array<float, 6> x = pairpoint(a, b);
        nearest(tree, x.data(), candidates, near);
        for (std::size_t k : near) {
            offer(1, k);
            if (!t.clear) offer(3, k);
            if (k > 0) offer(t.clear ? 0 : 2, k - 1);
            if (k + 1 < pairs) offer(t.clear ? 0 : 2, k);
        }
    }
    return best;
}

std::vector<assigned> assignall(std::span<const blocktarget> targets,
                                std::span<const blockchoice> choices,
                                std::span<const std::uint16_t> palette, std::size_t candidates)
{
    const kdtree tree = pairtree(palette);
    std::vector<assigned> out;
    std::vector<std::size_t> near;
    for (std::size_t i = 0; i < targets.size(); ++i)
        out.push_back(bestcode(targets[i], choices[i], palette, tree, candidates, near));
    return out;
}

std::int64_t totalerror(const std::vector<assigned>& a)
{
    std::int64_t sum = 0;
    for (const assigned& x : a)
        sum += x.error;
    return sum;
}

// Each pair fitted by least squares to the texels that read it, as their indices weigh its
// two colours; a colour no texel reads stays as it was.
std::vector<std::uint16_t> refit(std::span<const blocktarget> targets,
                                 const std::vector<assigned>& codes,
                                 std::span<const std::uint16_t> palette)
{
    const std::size_t pairs = palette.size() / 2;
    struct sums {
        double aa = 0, ab = 0, bb = 0;
        std::array<double, 3> ra{}, rb{};
    };
    std::vector<sums> s(pairs);
    auto add = [&](std::size_t k, float wa, float wb, const rgb& c) {
        sums& x = s[k];
        x.aa += wa * wa, x.ab += wa * wb, x.bb += wb * wb;
        for (std::size_t ch = 0; ch < 3; ++ch) {
            x.ra[ch] += wa * c[ch];
            x.rb[ch] += wb * c[ch];
        }
    };
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const storedblock& b = codes[i].block;
        for (unsigned j = 0; j < 16; ++j) {
            if (targets[i].clear >> j & 1) continue;
            const unsigned index = b.texels >> (2 * j) & 3;
            const rgb& c = targets[i].colour[j];
            if (b.mode == 1 || b.mode == 3) {
                const float mix = b.mode == 1 ? 0.5f : 0.625f;
                const float w[4][2] = {{1, 0}, {0, 1}, {mix, 1 - mix}, {1 - mix, mix}};
                add(b.address, w[index][0], w[index][1], c);
            } else {
                add(b.address + index / 2, index % 2 == 0 ? 1.f : 0.f, index % 2 == 1 ? 1.f : 0.f,
                    c);
            }
        }
    }
    std::vector<std::uint16_t> out(palette.begin(), palette.end());
    for (std::size_t k = 0; k < pairs; ++k) {
        const sums& x = s[k];
        const double det = x.aa * x.bb - x.ab * x.ab;
        float a[3], b[3];
        for (std::size_t ch = 0; ch < 3; ++ch) {
            a[ch] = float(widen5(palette[2 * k] >> (5 * ch), shown));
            b[ch] = float(widen5(palette[2 * k + 1] >> (5 * ch), shown));
            if (std::abs(det) > 1e-6 * std::max(1.0, x.aa * x.bb)) {
                a[ch] = float((x.bb * x.ra[ch] - x.ab * x.rb[ch]) / det);
                b[ch] = float((x.aa * x.rb[ch] - x.ab * x.ra[ch]) / det);
            } else if (x.ab == 0 && x.aa > 0) {
                a[ch] = float(x.ra[ch] / x.aa);
            } else if (x.ab == 0 && x.bb > 0) {
                b[ch] = float(x.rb[ch] / x.bb);
            }
            a[ch] = std::clamp(a[ch], 0.f, 255.f);
            b[ch] = std::clamp(b[ch], 0.f, 255.f);
        }
        out[2 * k] = snapped(a);
        out[2 * k + 1] = snapped(b);
    }
    return out;
}

} // namespace

std::vector<storedblock> shareblocks(std::span<const blocktarget> targets,
                                     std::span<const blockchoice> choices, std::size_t budget,
                                     quality q, palette4x4& p)
{
    std::vector<std::uint16_t> palette;
    for (const auto& [a, b] : arrange(clusterpairs(choices, budget, q), choices))
        palette.insert(palette.end(), {a, b});
    const std::size_t candidates = q == quality::best ? 8 : 3;
    std::vector<assigned> codes = assignall(targets, choices, palette, candidates);
    for (int round = 0; round < (q == quality::best ? 4 : 1); ++round) {
        std::vector<std::uint16_t> fitted = refit(targets, codes, palette);
        std::vector<assigned> again = assignall(targets, choices, fitted, candidates);
        if (totalerror(again) >= totalerror(codes)) break;
        palette = std::move(fitted);
        codes = std::move(again);
    }
    // the pairs no block reads are dropped, the addresses after them moved down
    std::vector<bool> read(palette.size() / 2, false);
    for (const assigned& a : codes)
        for (std::size_t k = 0; k < (a.block.mode == 0 || a.block.mode == 2 ? 2u : 1u); ++k)
            read[a.block.address + k] = true;
    std::vector<std::size_t> moved(read.size(), 0);
    for (std::size_t k = 0, kept = 0; k < read.size(); ++k) {
        moved[k] = kept;
        if (!read[k]) continue;
        p.colours.insert(p.colours.end(), {palette[2 * k], palette[2 * k + 1]});
        ++kept;
    }
    std::vector<storedblock> out;
    for (const assigned& a : codes)
        out.push_back({a.block.mode, moved[a.block.address], a.block.texels});
    return out;
}

} // namespace tavrik::ds
