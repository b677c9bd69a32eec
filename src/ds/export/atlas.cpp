// The atlas's cells: the texel coordinates each state reaches, shifted by whole periods where
// the texture repeats; the axis the cells span, where the sampler can wrap; the strip along the
// other; and the texels, wrapped as the material wraps them.
#include "ds/export/atlas.h"

#include <algorithm>
#include <cmath>

#include "ds/scene/stream.h"

namespace tavrik::ds
{

namespace
{

constexpr int reach = 4;                   // texture sizes a cell holds beyond its own, each way
constexpr long long maxtexels = 1LL << 22; // in an atlas: 16 MiB of texels
constexpr int maxside = 8192;

// texel = offset + linear · uv for the export's texture coordinates uv, normalised by `rest`,
// in a texture of `size`: the stream normalises them by the texture shown, and the texture
// matrix maps those.
struct texelmap {
    glm::dvec2 offset{0.0};
    glm::dmat2 linear{1.0};
};

texelmap texelmapof(const texstate& t, glm::dvec2 size, glm::dvec2 rest)
{
    glm::dmat2 l(1.0);
    glm::dvec2 o(0.0);
    if (t.texmatrix) {
        l = glm::dmat2(t.cos * t.scale.x, t.sin * t.scale.x, -t.sin * t.scale.y, t.cos * t.scale.y);
        o = glm::dvec2(t.translation);
    }
    const glm::dmat2 w(size.x, 0, 0, size.y), d(rest.x / size.x, 0, 0, rest.y / size.y);
    return {w * o, w * l * d};
}

// The least and the greatest texel coordinate over the corners of the box.
std::pair<glm::dvec2, glm::dvec2> reachof(const texelmap& m, glm::dvec2 lo, glm::dvec2 hi)
{
    glm::dvec2 least(INFINITY), most(-INFINITY);
    for (const glm::dvec2 corner : {lo, hi, glm::dvec2(lo.x, hi.y), glm::dvec2(hi.x, lo.y)}) {
        const glm::dvec2 t = m.offset + m.linear * corner;
        least = glm::min(least, t);
        most = glm::max(most, t);
    }
    return {least, most};
}

// The whole periods that bring `least` into the first one where the texture repeats or
// mirrors, which shows the same texels; none where it clamps.
double shiftof(texwrap w, int size, double least)
{
    if (w == texwrap::clamp || !std::isfinite(least)) return 0;
    const double period = w == texwrap::mirror ? 2.0 * size : size;
    return -std::floor(least / period) * period;
}

int wrapped(texwrap w, int i, int size)
{
    if (w == texwrap::clamp) return std::clamp(i, 0, size - 1);
    if (w == texwrap::repeat) return (i % size + size) % size;
    const int p = (i % (2 * size) + 2 * size) % (2 * size);
    return p < size ? p : 2 * size - 1 - p;
}

glm::ivec2 sizeof_(const std::vector<scenetexture>& textures, int texture, glm::dvec2 rest)
{
    if (texture < 0) return glm::max(glm::ivec2(rest), glm::ivec2(1));
    const core::image& img = textures[static_cast<std::size_t>(texture)].img;
    return glm::max(glm::ivec2(img.width, img.height), glm::ivec2(1));
}

std::size_t cellof(const atlasplan& a, int texture)
{
    for (std::size_t k = 0; k < a.cells.size(); ++k)
        if (a.cells[k].texture == texture) return k;
    return 0;
}

int clampint(double v)
{
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// Lays the cells out one after another along `stack`, each at the start of the other axis.
void layout(atlasplan& a, int stack)
{
    a.size = glm::ivec2(0);
    for (atlascell& c : a.cells) {
        const glm::ivec2 extent = c.hi - c.lo;
        c.at = glm::ivec2(0);
        c.at[stack] = a.size[stack];
        a.size[stack] += extent[stack];
        a.size[1 - stack] = std::max(a.size[1 - stack], extent[1 - stack]);
    }
}

} // namespace

bool toolarge(const atlasplan& a)
{
    return a.size.x > maxside || a.size.y > maxside ||
           static_cast<long long>(a.size.x) * a.size.y > maxtexels;
}

atlasplan planatlas(const std::vector<scenetexture>& textures, const scenematerial& rest,
                    const std::vector<texstate>& shown, glm::dvec2 uvlo, glm::dvec2 uvhi)
{
    atlasplan a;
    a.restsize = glm::dvec2(texturesize(rest, textures));
    a.uvlo = uvlo;
    a.uvhi = uvhi;
    a.wrap = {wrapof(rest.repeats, rest.flips), wrapof(rest.repeatt, rest.flipt)};
    std::vector<texstate> states{texstateof(rest)};
    states.insert(states.end(), shown.begin(), shown.end());
    for (const texstate& t : states)
        if (std::none_of(a.cells.begin(), a.cells.end(),
                         [&](const atlascell& c) { return c.texture == t.texture; })) {
            atlascell c;
            c.texture = t.texture;
            c.size = sizeof_(textures, t.texture, a.restsize);
            c.lo = glm::ivec2(-1);
            c.hi = c.size + 1;
            a.cells.push_back(c);
        }
    if (a.cells.size() < 2) return a;
    for (const texstate& t : states) {
        atlascell& c = a.cells[cellof(a, t.texture)];
        const auto [least, most] =
            reachof(texelmapof(t, glm::dvec2(c.size), a.restsize), uvlo, uvhi);
        for (int i = 0; i < 2; ++i) {
            const double shift = shiftof(a.wrap[static_cast<std::size_t>(i)], c.size[i], least[i]);
            c.lo[i] = std::min(c.lo[i], clampint(std::floor(least[i] + shift)));
            c.hi[i] = std::max(c.hi[i], clampint(std::floor(most[i] + shift) + 1));
        }
    }
    // an axis along which every texture has one size can wrap in the sampler: the cells span
    // it, and where both can, the one that the texture coordinates go further along
    std::array<double, 2> need{};
    std::array<bool, 2> spannable{true, true};
    for (const atlascell& c : a.cells)
        for (int i = 0; i < 2; ++i) {
            need[static_cast<std::size_t>(i)] =
                std::max(need[static_cast<std::size_t>(i)],
                         double(c.hi[i] - c.lo[i] - c.size[i]) / c.size[i]);
            spannable[static_cast<std::size_t>(i)] =
                spannable[static_cast<std::size_t>(i)] && c.size[i] == a.cells[0].size[i];
        }
    int span = spannable[0] ? 0 : spannable[1] ? 1 : -1;
    if (spannable[0] && spannable[1] && need[1] > need[0]) span = 1;
    if (span >= 0) a.spans[static_cast<std::size_t>(span)] = true;
    for (atlascell& c : a.cells)
        for (int i = 0; i < 2; ++i) {
            if (i == span) {
                c.lo[i] = 0;
                c.hi[i] = c.size[i];
                continue;
            }
            const int lo = std::max(c.lo[i], -reach * c.size[i] - 1),
                      hi = std::min(c.hi[i], (reach + 1) * c.size[i] + 1);
            a.cut = a.cut || lo != c.lo[i] || hi != c.hi[i];
            c.lo[i] = lo;
            c.hi[i] = hi;
        }
    const int stack = span == 1 ? 0 : 1;
    layout(a, stack);
    if (toolarge(a)) {
        // the texture coordinates reach too far: each cell keeps one texel around its own
        for (atlascell& c : a.cells)
            for (int i = 0; i < 2; ++i)
                if (i != span && (c.lo[i] < -1 || c.hi[i] > c.size[i] + 1)) {
                    c.lo[i] = -1;
                    c.hi[i] = c.size[i] + 1;
                    a.cut = true;
                }
        layout(a, stack);
    }
    return a;
}

uvtransform celltransform(const atlasplan& a, const texstate& t, bool& sheared)
{
    const atlascell& c = a.cells[cellof(a, t.texture)];
    const texelmap m = texelmapof(t, glm::dvec2(c.size), a.restsize);
    const glm::dvec2 least = reachof(m, a.uvlo, a.uvhi).first;
    glm::dvec2 origin(0.0); // the atlas pixel of the texel coordinate 0
    for (int i = 0; i < 2; ++i)
        if (!a.spans[static_cast<std::size_t>(i)])
            origin[i] = c.at[i] - c.lo[i] +
                        shiftof(a.wrap[static_cast<std::size_t>(i)], c.size[i], least[i]);
    const glm::dvec2 size(a.size);
    const glm::dmat2 toatlas(1.0 / size.x, 0, 0, 1.0 / size.y);
    return transformof(toatlas * (origin + m.offset), toatlas * m.linear, sheared);
}

core::image drawatlas(const atlasplan& a, const std::vector<scenetexture>& textures)
{
    core::image out;
    out.width = a.size.x;
    out.height = a.size.y;
    out.texels.assign(static_cast<std::size_t>(a.size.x) * static_cast<std::size_t>(a.size.y),
                      core::transparent);
    const core::rgba white{255, 255, 255, 255};
    for (const atlascell& c : a.cells) {
        const core::image* img =
            c.texture >= 0 ? &textures[static_cast<std::size_t>(c.texture)].img : nullptr;
        const bool whole = img && img->texels.size() == static_cast<std::size_t>(c.size.x) *
                                                            static_cast<std::size_t>(c.size.y);
        for (int j = c.lo.y; j < c.hi.y; ++j) {
            const int row = wrapped(a.wrap[1], j, c.size.y);
            core::rgba* to = &out.texels[static_cast<std::size_t>(c.at.y + j - c.lo.y) *
                                             static_cast<std::size_t>(a.size.x) +
                                         static_cast<std::size_t>(c.at.x)];
            for (int i = c.lo.x; i < c.hi.x; ++i) {
                const int column = wrapped(a.wrap[0], i, c.size.x);
                *to++ = !img    ? white
                        : whole ? img->texels[static_cast<std::size_t>(row) *
                                                  static_cast<std::size_t>(c.size.x) +
                                              static_cast<std::size_t>(column)]
                                : core::transparent;
            }
        }
    }
    return out;
}

alphakind atlasalpha(const atlasplan& a, const std::vector<scenetexture>& textures)
{
    alphakind out = alphakind::opaque;
    for (const atlascell& c : a.cells) {
        const alphakind k = c.texture >= 0 ? textures[static_cast<std::size_t>(c.texture)].alpha
                                           : alphakind::opaque;
        if (k == alphakind::translucent) return k;
        if (k == alphakind::cutout) out = k;
    }
    return out;
}

} // namespace tavrik::ds
