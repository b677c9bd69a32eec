// One 4x4 block: its mode's colours, the search for its best code (principal axis, least
// squares and a local search for two colours; k-means for three or four), and its exact code.
#include "ds/import/block4x4.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tavrik::ds
{

namespace
{

// Codes one 4x4 block either by search or exactly. maketarget turns pixels into premultiplied
// colours and a transparency mask, and evaluatewith gives each texel its nearest shown colour and
// sums the error, which every candidate palette is judged by. searchblock derives starting
// palettes from the principal axis or from the distinct colours, then refines them by fitting,
// clustering and single steps, all under the widening named here. exactblock instead works from
// the raw pixels under the caller's widening, solves for two palette colours first, and accepts a
// code when its error is zero.
constexpr widening shown = widening::replicate;
// Far above any real error, which is at most 16 * 3 * 255 * 255 = 3121200, so a code marked with
// it loses every comparison with a usable one.
constexpr std::int64_t unusable = std::numeric_limits<std::int64_t>::max() / 4;

using vec = std::array<float, 3>;

rgb widened(std::uint16_t c, widening w)
{
    return {widen5(c, w), widen5(c >> 5, w), widen5(c >> 10, w)};
}

// Each channel must already be 0 to 31, since a larger value would spill into its neighbour's
// bits. For example (31, 0, 1) packs to 31 + 1024 = 1055.
std::uint16_t pack(unsigned r, unsigned g, unsigned b)
{
    return std::uint16_t(r | g << 5 | b << 10);
}

std::uint16_t snapcolour(const vec& v)
{
    auto at = [](float x) { return nearest5(int(std::lround(x)), shown); };
    return pack(at(v[0]), at(v[1]), at(v[2]));
}

// The integer division drops the fraction: 5:3 of 31 and 0 is 155 / 8 = 19. The solver and the
// evaluation both mix through here, so they agree on the rounding.
template <int wa, int wb> int mixed(int a, int b)
{
    return (wa * a + wb * b) / (wa + wb);
}

// A channel of a 4x4 mix of the 5-bit values x and y as the texel decoder shows it: the classic
// reading mixes their shifted 8-bit values, the DS mixes the 5-bit values and widens the mix.
template <int wa, int wb> int shownmix(unsigned x, unsigned y, widening w)
{
    if (w == widening::replicate) return widen5(unsigned(mixed<wa, wb>(int(x), int(y))), w);
    // Mixing after widening can give values that no single 5-bit value widens to: 31 and 0 shift
    // to 248 and 0, and their 5:3 mix is 155, which is not a multiple of 8.
    return mixed<wa, wb>(widen5(x, w), widen5(y, w));
}

int distance2(const rgb& x, const rgb& y)
{
    const int dr = x[0] - y[0], dg = x[1] - y[1], db = x[2] - y[2];
    return dr * dr + dg * dg + db * db;
}

// The colours a mode shows as plain RGB; `count` of them can be chosen by opaque texels.
struct shownset {
    // Index 3 stays black in modes 0 and 1, where count is 3 and keeps opaque texels from choosing
    // it.
    std::array<rgb, 4> c{};
    unsigned count = 4;
};

shownset showset(unsigned mode, const std::array<std::uint16_t, 4>& colours, widening w)
{
    shownset s;
    s.c[0] = widened(colours[0], w);
    s.c[1] = widened(colours[1], w);
    for (std::size_t k = 0; k < 3; ++k) {
        // Mixes are made channel by channel, so the 5-bit channels are cut out here. The cases
        // that copy a whole palette colour merely repeat the same assignment on each pass.
        const unsigned a = colours[0] >> (5 * k) & 31, b = colours[1] >> (5 * k) & 31;
        switch (mode) {
        case 0:
            s.c[2] = widened(colours[2], w);
            break;
        case 1:
            s.c[2][k] = shownmix<1, 1>(a, b, w);
            break;
        case 2:
            s.c[2] = widened(colours[2], w);
            s.c[3] = widened(colours[3], w);
            break;
        default:
            s.c[2][k] = shownmix<5, 3>(a, b, w);
            s.c[3][k] = shownmix<3, 5>(a, b, w);
            break;
        }
    }
    s.count = mode <= 1 ? 3 : 4;
    return s;
}

blockcode evaluatewith(const blocktarget& t, unsigned mode,
                       const std::array<std::uint16_t, 4>& colours, widening w)
{
    blockcode code{mode, colours, 0, 0};
    // Modes 2 and 3 spend all four indices on colours and have none left for a transparent texel,
    // so the code is refused by its error and its texels stay zero.
    if (t.clear && mode >= 2) {
        code.error = unusable;
        return code;
    }
    const shownset s = showset(mode, colours, w);
    for (unsigned i = 0; i < 16; ++i) {
        // A transparent texel keeps index 3 and adds no error. For the others the strict
        // comparison below gives ties to the lower index, so a repeated palette colour is not
        // picked a second time.
        unsigned index = 3;
        if (!(t.clear >> i & 1)) {
            int best = std::numeric_limits<int>::max();
            for (unsigned k = 0; k < s.count; ++k)
                if (int d = distance2(t.colour[i], s.c[k]); d < best) best = d, index = k;
            code.error += best;
        }
        code.texels |= index << (2 * i);
    }
    return code;
}

// The opaque texels' colours.
std::vector<vec> opaquecolours(const blocktarget& t)
{
    std::vector<vec> out;
    for (unsigned i = 0; i < 16; ++i)
        if (!(t.clear >> i & 1))
            out.push_back({float(t.colour[i][0]), float(t.colour[i][1]), float(t.colour[i][2])});
    return out;
}

// The colours' mean and the axis along which they spread most (power iteration on their
// covariance), or grey's axis when they do not spread.
std::pair<vec, vec> principal(const std::vector<vec>& c)
{
    // The list must not be empty, because the mean divides by its size; searchblock returns before
    // this call when no texel is opaque.
    vec mean{0, 0, 0};
    for (const vec& v : c)
        for (std::size_t k = 0; k < 3; ++k)
            mean[k] += v[k] / float(c.size());
    // The sums are not divided by the number of colours: only the direction matters, and each
    // round below rescales the result to unit length.
    float cov[3][3] = {};
    for (const vec& v : c)
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                cov[i][j] += (v[i] - mean[i]) * (v[j] - mean[j]);
    vec axis{1, 1, 1};
    for (int round = 0; round < 8; ++round) {
        vec next{0, 0, 0};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                next[i] += cov[i][j] * axis[j];
        const float norm = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
        // A product this short has no usable direction, as when all colours are equal. The axis is
        // kept as it stands, which also avoids dividing by a norm near zero.
        if (norm < 1e-6f) break;
        axis = {next[0] / norm, next[1] / norm, next[2] / norm};
    }
    // The loop may stop in its first round with the axis still (1, 1, 1), so it is brought to unit
    // length here; along gives true distances only for a unit axis.
    const float norm = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    return {mean, {axis[0] / norm, axis[1] / norm, axis[2] / norm}};
}

float along(const vec& v, const vec& mean, const vec& axis)
{
    return (v[0] - mean[0]) * axis[0] + (v[1] - mean[1]) * axis[1] + (v[2] - mean[2]) * axis[2];
}

// Moves one colour's channel up or down a step while that lowers the error.
void localsearch(const blocktarget& t, blockcode& code, unsigned colours)
{
    // An improvement is taken at once and later steps of the pass start from it, so the error can
    // only fall. With two colours a pass tries at most 2 * 3 * 2 = 12 palettes, and the cap on
    // passes bounds the cost.
    for (int pass = 0; pass < 16; ++pass) {
        bool better = false;
        for (unsigned k = 0; k < colours; ++k)
            for (unsigned shift : {0u, 5u, 10u})
                for (int step : {-1, 1}) {
                    std::array<std::uint16_t, 4> c = code.colours;
                    const int v = int(c[k] >> shift & 31) + step;
                    // Leaving 0 to 31 would borrow from or carry into the neighbouring channel of
                    // the packed colour.
                    if (v < 0 || v > 31) continue;
                    c[k] = std::uint16_t((c[k] & ~(31u << shift)) | unsigned(v) << shift);
                    blockcode next = evaluatewith(t, code.mode, c, shown);
                    if (next.error < code.error) code = next, better = true;
                }
        // A whole pass without gain means that no single step helps any more, so further passes
        // would repeat the same trials.
        if (!better) return;
    }
}

// The weights of the two colours in each index of a two-colour mode.
std::array<std::array<float, 2>, 4> pairweights(unsigned mode)
{
    // The rows follow the order of showset's colours, with 0.625 and 0.375 standing for 5/8 and
    // 3/8. They leave out the rounding of the real mixes, which is why a fitted pair is evaluated
    // again before it is accepted.
    if (mode == 1) return {{{1, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}}};
    return {{{1, 0}, {0, 1}, {0.625f, 0.375f}, {0.375f, 0.625f}}};
}

// Two colours a, b that the texels, weighed by the indices they chose, fit best by least
// squares; false when the indices do not tell them apart.
bool fitpair(const blocktarget& t, const blockcode& code, std::array<std::uint16_t, 4>& out)
{
    // Gathers the normal equations of the fit: aa, ab and bb are shared by the three channels,
    // while ra and rb hold the weighted colour sums of each. The texels' present indices are taken
    // as fixed.
    const auto weights = pairweights(code.mode);
    double aa = 0, ab = 0, bb = 0;
    double ra[3] = {0, 0, 0}, rb[3] = {0, 0, 0};
    for (unsigned i = 0; i < 16; ++i) {
        if (t.clear >> i & 1) continue;
        const auto [wa, wb] = weights[code.texels >> (2 * i) & 3];
        aa += wa * wa, ab += wa * wb, bb += wb * wb;
        for (std::size_t k = 0; k < 3; ++k) {
            ra[k] += wa * t.colour[i][k];
            rb[k] += wb * t.colour[i][k];
        }
    }
    // The determinant vanishes when all opaque texels use one index. With n texels at index 2 of
    // mode 1, aa, ab and bb are all n / 4, so many pairs fit equally well and out is left unset.
    const double det = aa * bb - ab * ab;
    if (std::abs(det) < 1e-9) return false;
    vec a, b;
    for (std::size_t k = 0; k < 3; ++k) {
        // The exact solution may lie outside the colour range when the texels bunch near one end,
        // so it is clamped before it is snapped to 5 bits.
        a[k] = float(std::clamp((bb * ra[k] - ab * rb[k]) / det, 0.0, 255.0));
        b[k] = float(std::clamp((aa * rb[k] - ab * ra[k]) / det, 0.0, 255.0));
    }
    out = {snapcolour(a), snapcolour(b), 0, 0};
    return true;
}

blockcode searchpair(const blocktarget& t, unsigned mode, const vec& lo, const vec& hi, quality q)
{
    // Starts from the two ends given and then alternates: the evaluation picks indices for the
    // colours, and fitpair picks colours for those indices. A round that does not lower the error
    // ends the loop and its palette is dropped, since snapping can make a fit worse than what it
    // came from.
    blockcode code = evaluatewith(t, mode, {snapcolour(lo), snapcolour(hi), 0, 0}, shown);
    for (int round = 0; round < (q == quality::best ? 4 : 1); ++round) {
        std::array<std::uint16_t, 4> c;
        if (!fitpair(t, code, c)) break;
        blockcode next = evaluatewith(t, mode, c, shown);
        if (next.error >= code.error) break;
        code = next;
    }
    if (q == quality::best) localsearch(t, code, 2);
    return code;
}

// k-means of the opaque colours into `k` groups, started from runs along the principal axis.
blockcode searchquad(const blocktarget& t, unsigned mode, std::vector<vec> c, const vec& mean,
                     const vec& axis, quality q)
{
    // The colours come by value because they are sorted here. There are more of them than k, as
    // searchblock handles blocks with at most k distinct colours without clustering.
    const std::size_t k = paletteslots(mode);
    std::sort(c.begin(), c.end(), [&](const vec& x, const vec& y) {
        return along(x, mean, axis) < along(y, mean, axis);
    });
    std::vector<vec> centres(k);
    // Takes the middle of k equal runs of the sorted colours: 16 colours and k = 4 give positions
    // 2, 6, 10 and 14.
    for (std::size_t g = 0; g < k; ++g)
        centres[g] = c[(2 * g + 1) * c.size() / (2 * k)];
    std::vector<std::size_t> owner(c.size(), 0);
    for (int round = 0; round < (q == quality::best ? 8 : 2); ++round) {
        for (std::size_t i = 0; i < c.size(); ++i) {
            float best = 1e30f;
            for (std::size_t g = 0; g < k; ++g) {
                float d = 0;
                for (std::size_t ch = 0; ch < 3; ++ch)
                    d += (c[i][ch] - centres[g][ch]) * (c[i][ch] - centres[g][ch]);
                if (d < best) best = d, owner[i] = g;
            }
        }
        std::vector<vec> sums(k, vec{0, 0, 0});
        std::vector<float> counts(k, 0);
        for (std::size_t i = 0; i < c.size(); ++i) {
            for (std::size_t ch = 0; ch < 3; ++ch)
                sums[owner[i]][ch] += c[i][ch];
            counts[owner[i]] += 1;
        }
        // A group that no colour chose keeps its old centre, which avoids a division by zero and
        // lets it win colours in a later round.
        for (std::size_t g = 0; g < k; ++g)
            if (counts[g] > 0)
                centres[g] = {sums[g][0] / counts[g], sums[g][1] / counts[g],
                              sums[g][2] / counts[g]};
    }
    std::array<std::uint16_t, 4> colours{};
    for (std::size_t g = 0; g < k; ++g)
        colours[g] = snapcolour(centres[g]);
    // The groups served only to place the centres. Each texel chooses again among the snapped
    // colours, which may suit it differently than the unsnapped ones did.
    blockcode code = evaluatewith(t, mode, colours, shown);
    if (q == quality::best) localsearch(t, code, unsigned(k));
    return code;
}

// The block's distinct opaque colours, when there are at most `k`.
std::optional<std::vector<vec>> fewcolours(const std::vector<vec>& c, std::size_t k)
{
    std::vector<vec> distinct;
    for (const vec& v : c)
        if (std::find(distinct.begin(), distinct.end(), v) == distinct.end()) {
            // The list is full and v is not in it, so there are at least k + 1 distinct colours
            // and the rest need not be looked at.
            if (distinct.size() == k) return std::nullopt;
            distinct.push_back(v);
        }
    return distinct;
}

// The exact code: roles are the indices 0-3; a colour of the block is given one, and the two
// palette colours solved channel by channel.
bool onlattice(int v, widening w)
{
    // Tests whether the top five bits alone bring the value back. Under the shifting widening 248
    // passes, while 155 becomes 19 and returns as 152, so it can be shown only as a mix.
    return widen5(unsigned(v) >> 3, w) == v;
}

// Finds two palette colours by backtracking: assign gives each distinct colour an index of its
// own, and channels checks whether some pair of 5-bit values yields the wanted values in all three
// channels. The indices are common to the channels, but the values are solved for each channel
// separately.
struct pairsolver {
    unsigned mode;
    widening w;
    // each distinct colour's index, for the colours given
    bool solve(const std::vector<rgb>& colours, std::vector<unsigned>& roles,
               std::array<std::uint16_t, 4>& out) const
    {
        // Mode 1 keeps index 3 for transparent texels, so its colours can take just the first
        // three.
        const unsigned indices = mode == 3 ? 4 : 3;
        roles.assign(colours.size(), 0);
        return assign(colours, roles, 0, indices, out);
    }

    bool assign(const std::vector<rgb>& colours, std::vector<unsigned>& roles, std::size_t next,
                unsigned indices, std::array<std::uint16_t, 4>& out) const
    {
        if (next == colours.size()) return channels(colours, roles, out);
        for (unsigned r = 0; r < indices; ++r) {
            // Two distinct colours cannot share an index. The check stops before next because
            // later entries may be left over from an abandoned attempt.
            if (std::find(roles.begin(), roles.begin() + std::ptrdiff_t(next), r) !=
                roles.begin() + std::ptrdiff_t(next))
                continue;
            roles[next] = r;
            if (assign(colours, roles, next + 1, indices, out)) return true;
        }
        return false;
    }

    bool channels(const std::vector<rgb>& colours, const std::vector<unsigned>& roles,
                  std::array<std::uint16_t, 4>& out) const
    {
        unsigned a5[3], b5[3];
        for (std::size_t ch = 0; ch < 3; ++ch) {
            // -1 marks an index that no colour holds and that therefore sets no condition; zero
            // could not serve, being a valid channel value.
            int want[4] = {-1, -1, -1, -1};
            for (std::size_t i = 0; i < colours.size(); ++i)
                want[roles[i]] = colours[i][ch];
            if (!channel(want, a5[ch], b5[ch])) return false;
        }
        out = {pack(a5[0], a5[1], a5[2]), pack(b5[0], b5[1], b5[2]), 0, 0};
        return true;
    }

    bool channel(const int want[4], unsigned& a, unsigned& b) const
    {
        // Tries the pairs in rising order, at most 32 * 32 = 1024 of them, and takes the first
        // that meets every condition. A palette value under no condition thus comes out as 0.
        for (unsigned x = 0; x < 32; ++x) {
            const int wx = widen5(x, w);
            if (want[0] >= 0 && wx != want[0]) continue;
            for (unsigned y = 0; y < 32; ++y) {
                const int wy = widen5(y, w);
                if (want[1] >= 0 && wy != want[1]) continue;
                const int third = mode == 1 ? shownmix<1, 1>(x, y, w) : shownmix<5, 3>(x, y, w);
                if (want[2] >= 0 && third != want[2]) continue;
                // This applies in mode 3 alone, since assign hands out no index 3 in mode 1.
                if (want[3] >= 0 && shownmix<3, 5>(x, y, w) != want[3]) continue;
                a = x, b = y;
                return true;
            }
        }
        return false;
    }
};

} // namespace

// bx and by count blocks, not texels: block (2, 1) starts at column 8 of row 4. The whole block
// must lie inside the image, because its texels are indexed directly.
blocktarget maketarget(const core::image& img, int bx, int by)
{
    blocktarget t;
    const std::size_t w = std::size_t(img.width);
    for (std::size_t y = 0; y < 4; ++y)
        for (std::size_t x = 0; x < 4; ++x) {
            const core::rgba p =
                img.texels[(std::size_t(by) * 4 + y) * w + std::size_t(bx) * 4 + x];
            const std::size_t i = y * 4 + x;
            // Kept before the alpha test, because exactblock needs the alpha as given and not just
            // the mask.
            t.pixel[i] = p;
            if (p.a < 128) {
                t.clear |= std::uint16_t(1u << i);
                continue;
            }
            // Adding 127 rounds to the nearest: 150 at alpha 200 gives 30127 / 255 = 118. At alpha
            // 255 the channel is unchanged, which lets exactblock compare raw pixels with this
            // colour.
            t.colour[i] = {(p.r * p.a + 127) / 255, (p.g * p.a + 127) / 255,
                           (p.b * p.a + 127) / 255};
        }
    return t;
}

std::array<core::rgba, 4> showcolours(unsigned mode, const std::array<std::uint16_t, 4>& colours,
                                      widening w)
{
    const shownset s = showset(mode, colours, w);
    std::array<core::rgba, 4> out;
    for (std::size_t k = 0; k < 4; ++k)
        out[k] = {std::uint8_t(s.c[k][0]), std::uint8_t(s.c[k][1]), std::uint8_t(s.c[k][2]), 255};
    if (mode <= 1) out[3] = core::transparent;
    return out;
}

blockcode evaluate(const blocktarget& t, unsigned mode, const std::array<std::uint16_t, 4>& colours,
                   widening w)
{
    return evaluatewith(t, mode, colours, w);
}

blockchoice searchblock(const blocktarget& t, quality q)
{
    const std::vector<vec> c = opaquecolours(t);
    // Every texel takes index 3 at zero error, whatever the palette. Returning here also keeps the
    // empty list from principal and searchquad, which need at least one colour.
    if (c.empty()) // transparent throughout
        return {evaluatewith(t, 1, {}, shown), evaluatewith(t, 0, {}, shown)};
    const unsigned quadmode = t.clear ? 0 : 2;
    blockchoice out;
    const auto [mean, axis] = principal(c);
    // Finds the outermost colours along the axis; the two points on the axis at those distances
    // become the starting pair for both two-colour modes.
    float lo = 1e30f, hi = -1e30f;
    for (const vec& v : c) {
        lo = std::min(lo, along(v, mean, axis));
        hi = std::max(hi, along(v, mean, axis));
    }
    const vec a{mean[0] + lo * axis[0], mean[1] + lo * axis[1], mean[2] + lo * axis[2]};
    const vec b{mean[0] + hi * axis[0], mean[1] + hi * axis[1], mean[2] + hi * axis[2]};
    out.pair = searchpair(t, 1, a, b, q);
    // Mode 3 cannot show transparency. On equal errors the mode 1 code stays.
    if (!t.clear)
        if (blockcode three = searchpair(t, 3, a, b, q); three.error < out.pair.error)
            out.pair = three;
    if (std::optional<std::vector<vec>> few = fewcolours(c, paletteslots(quadmode))) {
        std::array<std::uint16_t, 4> colours{};
        // Spare slots repeat the last colour. For two colours and four slots the palette is first,
        // second, second, second, and the repeats go unused because ties take the lower index.
        for (std::size_t k = 0; k < paletteslots(quadmode); ++k)
            colours[k] = snapcolour((*few)[std::min(k, few->size() - 1)]);
        out.quad = evaluatewith(t, quadmode, colours, shown);
    } else {
        out.quad = searchquad(t, quadmode, c, mean, axis, q);
    }
    return out;
}

std::optional<blockcode> exactblock(const blocktarget& t, widening w)
{
    std::vector<rgb> colours;
    bool clear = false;
    for (const core::rgba& p : t.pixel) {
        if (p.a == 0) {
            clear = true;
            continue;
        }
        // A code shows a texel either opaque or fully transparent, so partial alpha has no exact
        // form.
        if (p.a != 255) return std::nullopt;
        const rgb c{p.r, p.g, p.b};
        if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    }
    // A transparent pixel takes up index 3, which leaves three indices for colours.
    if (colours.size() > (clear ? 3u : 4u)) return std::nullopt;
    // Noted now but acted on only after the two-colour modes, whose mixes can show values off the
    // lattice. Modes 0 and 2 show palette colours alone and need every channel on it.
    const bool plain = std::all_of(colours.begin(), colours.end(), [&](const rgb& c) {
        return onlattice(c[0], w) && onlattice(c[1], w) && onlattice(c[2], w);
    });
    // Checks a proposed palette against the whole block, so a code is returned only if all opaque
    // texels match without error.
    auto coded = [&](unsigned mode, const std::array<std::uint16_t, 4>& palette) {
        blockcode code = evaluatewith(t, mode, palette, w);
        if (code.error != 0) return std::optional<blockcode>{};
        return std::optional<blockcode>{code};
    };
    // two colours of the palette before three or four
    for (unsigned mode : {3u, 1u}) {
        if (mode == 3 && clear) continue;
        std::vector<unsigned> roles;
        std::array<std::uint16_t, 4> palette;
        // Reached only when every pixel is transparent: mode 3 was skipped above, and mode 1 shows
        // the block with any palette.
        if (colours.empty()) return coded(1, {});
        if (colours.size() <= (mode == 3 ? 4u : 3u) &&
            pairsolver{mode, w}.solve(colours, roles, palette))
            if (auto code = coded(mode, palette)) return code;
    }
    if (!plain) return std::nullopt;
    std::array<std::uint16_t, 4> palette{};
    for (std::size_t k = 0; k < 4; ++k) {
        // There is at least one colour here, since the empty case returned inside the loop.
        // Repeating the last one fills the spare slots.
        const rgb& c = colours[std::min(k, colours.size() - 1)];
        palette[k] = pack(unsigned(c[0]) >> 3, unsigned(c[1]) >> 3, unsigned(c[2]) >> 3);
    }
    // Mode 0 reads three palette slots and mode 2 four, so the smaller palette is tried first.
    if (colours.size() <= 3)
        if (auto code = coded(0, palette)) return code;
    return clear ? std::nullopt : coded(2, palette);
}

} // namespace tavrik::ds
