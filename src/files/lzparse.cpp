// The optimal parse of 0x10 and 0x11: the longest copy from every position, found exactly, then
// the cheapest way through the literals and copies they allow.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "files/compress.h"

namespace tavrik::files
{

namespace
{

constexpr std::size_t window = 4096; // the farthest back a copy reaches
constexpr std::size_t ring = 8192;   // chain links kept, by position: more than a window
constexpr int hashbits = 16;

// The bytes two runs share from `a` and `b`, at most `most`.
std::size_t common(const std::uint8_t* a, const std::uint8_t* b, std::size_t most)
{
    std::size_t n = 0;
    for (; n + 8 <= most; n += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) {
            const std::uint64_t d = x ^ y;
            return n + (std::endian::native == std::endian::little ? std::countr_zero(d)
                                                                   : std::countl_zero(d)) /
                           8;
        }
    }
    while (n < most && a[n] == b[n])
        ++n;
    return n;
}

// The longest copy at each position in turn, of every distance from `nearest` to the window.
// Positions are chained by their first three bytes. A distance whose match goes on from the
// position before (the byte before matches too) gives one byte less than it gave there, so the
// best of those is the copy carried from there; only distances where a match starts afresh are
// searched, and a link past the run of positions with the same byte before them skips the rest.
// When the best at the position before was cut at the longest copy, the copy carried may not be
// the one that goes on longest, and every distance is searched.
struct finder {
    std::span<const std::uint8_t> data;
    std::size_t maxlen = 0;
    std::size_t nearest = 1;
    std::vector<std::int32_t> head = std::vector<std::int32_t>(std::size_t(1) << hashbits, -1);
    std::array<std::int32_t, ring> prev{}; // the chain's position before this one; -1: none
    std::array<std::int32_t, ring> skip{}; // the chain's first before this one with another
                                           // byte before it
    std::size_t carrydist = 0;             // the copy carried on; 0: none
    std::size_t carryend = 0;              // its bytes match up to here at least
    bool whole = true;                     // the best at the position before was not cut

    std::uint32_t hash(std::size_t at) const
    {
        const std::uint32_t v = data[at] | data[at + 1] << 8 | data[at + 2] << 16;
        return (v * 2654435761u) >> (32 - hashbits);
    }
    int before(std::size_t at) const
    {
        return at == 0 ? 256 : data[at - 1];
    }
    void insert(std::size_t at)
    {
        if (at + 3 > data.size()) return;
        std::int32_t& h = head[hash(at)];
        const std::int32_t q = h;
        prev[at % ring] = q;
        // a link to a position out of every window to come is not followed
        skip[at % ring] =
            q < 0 || at - std::size_t(q) > window || before(std::size_t(q)) != before(at)
                ? q
                : skip[std::size_t(q) % ring];
        h = std::int32_t(at);
    }
    // The longest copy at `at` of at least 3 bytes and its distance; 0 when there is none.
    // Every position before `at` has been inserted.
    std::size_t find(std::size_t at, std::size_t& dist)
    {
        const std::size_t cap = std::min(maxlen, data.size() - at);
        dist = 0;
        if (cap < 3) {
            carrydist = 0;
            return 0;
        }
        std::size_t best = 0;
        if (carrydist && carryend > at) {
            const std::size_t limit = at + cap;
            while (carryend < limit && data[carryend] == data[carryend - carrydist])
                ++carryend;
            const std::size_t len = std::min(carryend, limit) - at;
            if (len >= 3) best = len, dist = carrydist;
        }
        const int own = before(at);
        for (std::int32_t link = best < cap ? head[hash(at)] : -1;
             link >= 0 && at - std::size_t(link) <= window;) {
            const std::size_t p = std::size_t(link);
            if (at - p < nearest) {
                link = prev[p % ring];
                continue;
            }
            if (whole && before(p) == own) {
                link = skip[p % ring];
                continue;
            }
            if (data[p + best] == data[at + best]) {
                const std::size_t len = common(data.data() + p, data.data() + at, cap);
                if (len > best) {
                    best = len, dist = at - p;
                    if (best == cap) break;
                }
            }
            link = prev[p % ring];
        }
        whole = best < cap;
        if (best < 3) {
            carrydist = 0;
            dist = 0;
            return 0;
        }
        carrydist = dist, carryend = at + best;
        return best;
    }
};

// The copies of one encoded size: lengths from `least` to `most` in `bits` with their flag.
struct copyform {
    std::size_t least, most;
    std::uint64_t bits;
};
// A stream's length is its items' bytes and a flag byte for every eight items. Counted in
// bits, an item's flag as one, the cheapest parse also has the fewest bytes: its bit count is
// at most any other's, and its byte count is less than an eighth of that plus one.
constexpr std::uint64_t literalbits = 9;
constexpr copyform lz10forms[] = {{3, 18, 17}};
constexpr copyform lz11forms[] = {{3, 16, 17}, {17, 272, 25}, {273, 65808, 33}};
constexpr std::size_t recent = 512; // positions whose cost and longest copy are kept: more
                                    // than the least length of any form

// The cheapest way to each position through copies of one form that end there: copies start at
// positions one after another, and reach no less far than those before (the longest copy
// shrinks by at most one a position), so the cheaper of two that reach as far is kept alone.
struct reach {
    struct start {
        std::uint64_t cost; // to the copy's end
        std::size_t end;    // the farthest it reaches
        std::size_t from;   // where it starts
    };
    std::vector<start> queue; // a ring of the copies not passed, cheapest first
    std::size_t mask = 0, first = 0, count = 0;

    explicit reach(std::size_t longest) : queue(std::bit_ceil(longest + 2)), mask(queue.size() - 1)
    {
    }
    start& at(std::size_t k)
    {
        return queue[(first + k) & mask];
    }
    void add(const start& s)
    {
        while (count > 0 && at(count - 1).cost >= s.cost && at(count - 1).end <= s.end)
            --count;
        if (count == queue.size()) first = (first + 1) & mask, --count;
        at(count++) = s;
    }
    const start* cheapest(std::size_t to)
    {
        while (count > 0 && at(0).end < to)
            first = (first + 1) & mask, --count;
        return count > 0 ? &at(0) : nullptr;
    }
};

} // namespace

void putcopy(buffer& out, bool longer, std::size_t len, std::size_t dist)
{
    const std::size_t d = dist - 1;
    if (!longer) {
        out.push_back(std::uint8_t((len - 3) << 4 | d >> 8));
    } else if (len <= 16) {
        out.push_back(std::uint8_t((len - 1) << 4 | d >> 8));
    } else if (len <= 272) {
        const std::size_t l = len - 17;
        out.push_back(std::uint8_t(l >> 4));
        out.push_back(std::uint8_t((l & 15) << 4 | d >> 8));
    } else {
        const std::size_t l = len - 273;
        out.push_back(std::uint8_t(0x10 | l >> 12));
        out.push_back(std::uint8_t(l >> 4));
        out.push_back(std::uint8_t((l & 15) << 4 | d >> 8));
    }
    out.push_back(std::uint8_t(d));
}

buffer packlz(std::span<const std::uint8_t> data, bool longer, std::size_t nearest)
{
    const std::span<const copyform> forms =
        longer ? std::span<const copyform>(lz11forms) : std::span<const copyform>(lz10forms);
    const std::size_t n = data.size();
    finder f;
    f.data = data;
    f.maxlen = forms.back().most;
    f.nearest = std::max<std::size_t>(nearest, 1);
    std::vector<reach> reaches;
    for (const copyform& c : forms)
        reaches.emplace_back(c.most - c.least + 1);
    std::vector<std::uint32_t> item(n + 1); // the length of the item that ends at each position
    std::vector<std::uint16_t> dist(n);     // the distance of the longest copy at each, less 1
    std::array<std::uint64_t, recent> cost{};
    std::array<std::uint32_t, recent> longest{};
    for (std::size_t j = 0; j <= n; ++j) {
        if (j > 0) {
            std::uint64_t c = cost[(j - 1) % recent] + literalbits;
            std::size_t from = j - 1;
            for (std::size_t k = 0; k < forms.size(); ++k) {
                const copyform& form = forms[k];
                if (j >= form.least) {
                    const std::size_t i = j - form.least;
                    const std::size_t len = longest[i % recent];
                    if (len >= form.least)
                        reaches[k].add(
                            {cost[i % recent] + form.bits, i + std::min(len, form.most), i});
                }
                const reach::start* s = reaches[k].cheapest(j);
                if (s && s->cost < c) c = s->cost, from = s->from;
            }
            cost[j % recent] = c;
            item[j] = std::uint32_t(j - from);
        }
        if (j < n) {
            std::size_t d = 0;
            longest[j % recent] = std::uint32_t(f.find(j, d));
            dist[j] = std::uint16_t(d > 0 ? d - 1 : 0);
            f.insert(j);
        }
    }
    std::vector<std::size_t> ends; // where each item ends, last first
    for (std::size_t j = n; j > 0; j -= item[j])
        ends.push_back(j);
    buffer out;
    out.reserve(n / 2 + 16);
    std::size_t flagat = 0, at = 0;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        if (k % 8 == 0) {
            flagat = out.size();
            out.push_back(0);
        }
        const std::size_t end = ends[ends.size() - 1 - k], len = end - at;
        if (len == 1) {
            out.push_back(data[at]);
        } else {
            out[flagat] |= std::uint8_t(0x80 >> (k % 8));
            putcopy(out, longer, len, std::size_t(dist[at]) + 1);
        }
        at = end;
    }
    return out;
}

} // namespace tavrik::files
