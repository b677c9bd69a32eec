// The encoders of the three compressed forms: every stream decodes back through the project's
// decoder, is the shortest its form holds (against an exhaustive search on small data), is
// never longer than the greedy fixture writer's, and states its size at the edges of the forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "files/compress.h"
#include "files/container.h"
#include "support/filestest.h"
#include "support/samples.h"

using namespace tavrik::files;

namespace
{

// "" when `file` decodes to exactly `data`, its copies from `nearest` bytes back or more, and
// ends where its stream ends (or, padded, at the next multiple of four); else what is wrong.
std::string decodesto(const buffer& file, const bytes& data, std::size_t nearest, bool padded)
{
    std::optional<packing> p = readpacking(file, file.size());
    if (!p) return "no header";
    if (p->size != data.size()) return "states " + std::to_string(p->size) + " bytes";
    streamfacts facts;
    tavrik::core::result<void> done = checkstream(file, *p, &facts);
    if (!done) return done.error().text;
    bytes out(p->size);
    done = unpack(file, *p, out);
    if (!done) return done.error().text;
    if (out != data) return "decodes to other bytes";
    if (facts.nearest != 0 && facts.nearest < nearest)
        return "copies from " + std::to_string(facts.nearest) + " back";
    const std::size_t end = padded ? (facts.end + 3) / 4 * 4 : facts.end;
    if (end != file.size()) return "ends at " + std::to_string(facts.end);
    return "";
}

buffer packed(const bytes& data, stored form, packrules rules = {})
{
    tavrik::core::result<buffer> b = compress(data, form, rules);
    EXPECT_TRUE(b) << b.error().text;
    return b ? *b : buffer{};
}

std::uint32_t next(std::uint32_t& x)
{
    return (x = x * 1103515245 + 12345) >> 16;
}

struct datacase {
    std::string name;
    bytes data;
};

// Data of the kinds that make a parse hard: few symbols, runs, repeats a few bytes apart.
std::vector<datacase> smalldata()
{
    std::vector<datacase> out;
    std::uint32_t x = 99;
    for (int symbols : {2, 3, 5, 256}) {
        bytes b;
        for (int k = 0; k < 1500; ++k)
            b.push_back(std::uint8_t(next(x) % symbols));
        out.push_back({std::to_string(symbols) + " symbols", b});
    }
    bytes periods;
    for (std::size_t period = 1; periods.size() < 1500; period = period % 23 + 1) {
        for (std::size_t k = 0; k < 2 * period + 30; ++k)
            periods.push_back(k < period ? std::uint8_t(next(x))
                                         : periods[periods.size() - period]);
        periods.push_back(std::uint8_t(next(x) % 4));
    }
    out.push_back({"periods", periods});
    bytes runs;
    while (runs.size() < 1500)
        runs.insert(runs.end(), 1 + next(x) % 40, std::uint8_t(next(x) % 3));
    out.push_back({"runs", runs});
    bytes words;
    const char* const some[] = {"vertex ", "normal ", "texture ", "matrix ", "node "};
    while (words.size() < 1500)
        for (const char* c = some[next(x) % 5]; *c; ++c)
            words.push_back(std::uint8_t(*c));
    out.push_back({"words", words});
    out.push_back({"zeros", bytes(700, 0)});
    return out;
}

// The fewest bytes an LZ stream of `data` takes after its header, by trying every parse: the
// longest match at each position from every distance, then every length up to it, with the
// flag bytes counted as they fall.
std::size_t shortestlz(const bytes& data, bool longer, std::size_t nearest)
{
    const std::size_t n = data.size(), maxlen = longer ? 65808 : 18;
    std::vector<std::size_t> longest(n, 0);
    for (std::size_t d = nearest; d <= std::min<std::size_t>(4096, n); ++d) {
        std::size_t run = 0; // matching bytes from i at distance d
        for (std::size_t i = n; i-- > d;) {
            run = data[i] == data[i - d] ? run + 1 : 0;
            longest[i] = std::max(longest[i], std::min(run, maxlen));
        }
    }
    auto copybytes = [&](std::size_t len) { return !longer || len <= 16 ? 2 : len <= 272 ? 3 : 4; };
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    // by position and items so far modulo 8: a flag byte comes with the first of each eight
    std::vector<std::array<std::size_t, 8>> best(n + 1);
    for (auto& b : best)
        b.fill(none);
    best[0][0] = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < 8; ++k) {
            if (best[i][k] == none) continue;
            const std::size_t here = best[i][k] + (k == 0 ? 1 : 0);
            std::size_t& lit = best[i + 1][(k + 1) % 8];
            lit = std::min(lit, here + 1);
            for (std::size_t len = 3; len <= longest[i]; ++len) {
                std::size_t& c = best[i + len][(k + 1) % 8];
                c = std::min(c, here + copybytes(len));
            }
        }
    return *std::min_element(best[n].begin(), best[n].end());
}

// The same for run length: every split into literals and runs.
std::size_t shortestrle(const bytes& data)
{
    const std::size_t n = data.size();
    std::vector<std::size_t> best(n + 1, std::numeric_limits<std::size_t>::max());
    best[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t len = 1; len <= 128 && i + len <= n; ++len)
            best[i + len] = std::min(best[i + len], best[i] + len + 1);
        for (std::size_t len = 1; len <= 130 && i + len <= n && data[i + len - 1] == data[i]; ++len)
            if (len >= 3) best[i + len] = std::min(best[i + len], best[i] + 2);
    }
    return best[n];
}

} // namespace

TEST(compress, shortestparse)
{
    for (const datacase& d : smalldata()) {
        SCOPED_TRACE(d.name);
        for (std::size_t nearest : {1, 2}) {
            EXPECT_EQ(packlz(d.data, false, nearest).size(), shortestlz(d.data, false, nearest));
            EXPECT_EQ(packlz(d.data, true, nearest).size(), shortestlz(d.data, true, nearest));
        }
        EXPECT_EQ(packrle(d.data).size(), shortestrle(d.data));
    }
}

TEST(compress, decodesback)
{
    std::vector<datacase> data = smalldata();
    std::uint32_t x = 5;
    bytes mixed; // long runs, long repeats far apart, noise
    while (mixed.size() < 300000) {
        const std::uint32_t what = next(x) % 4;
        if (what == 0) mixed.insert(mixed.end(), next(x) % 70000, std::uint8_t(next(x)));
        if (what == 1 && mixed.size() > 5000)
            mixed.insert(mixed.end(), mixed.end() - 4000, mixed.end() - 4000 + next(x) % 3000);
        for (std::uint32_t k = what >= 2 ? next(x) % 500 : 0; k > 0; --k)
            mixed.push_back(std::uint8_t(next(x)));
    }
    data.push_back({"mixed", mixed});
    data.push_back({"empty", {}});
    data.push_back({"one byte", {7}});
    data.push_back({"three bytes", {7, 7, 7}});
    // a run that takes the longest copy of each form, and the longest run, more than once
    data.push_back({"long run", bytes(2 * 65808 + 3 * 130 + 5, 0xAB)});
    struct rulecase {
        const char* name;
        packrules rules;
    };
    const rulecase rules[] = {{"any distance", {1, false}}, {"from two back, padded", {2, true}}};
    for (const datacase& d : data)
        for (stored form : {stored::lz10, stored::lz11, stored::rle})
            for (const rulecase& r : rules) {
                SCOPED_TRACE(d.name + ", " + storedname(form) + ", " + r.name);
                EXPECT_EQ(
                    decodesto(packed(d.data, form, r.rules), d.data, r.rules.nearest, r.rules.pad),
                    "");
            }
    // the longest copies: a few items for the whole run
    EXPECT_EQ(packed(bytes(2 * 65808 + 1, 0), stored::lz11).size(), 4u + 1 + 1 + 4 + 4);
    EXPECT_EQ(packed(bytes(1 + 18 * 7, 0), stored::lz10).size(), 4u + 1 + 1 + 2 * 7);
}

TEST(compress, sizesattheedges)
{
    struct headcase {
        const char* name;
        std::size_t size;
        stored form;
        bytes head; // the first bytes written; empty: refused
    };
    const std::size_t big = std::size_t(1) << 24;
    const headcase cases[] = {
        {"lz10 empty", 0, stored::lz10, {0x10, 0, 0, 0}},
        {"rle empty", 0, stored::rle, {0x30, 0, 0, 0}},
        {"lz11 empty: its size in 32 bits", 0, stored::lz11, {0x11, 0, 0, 0, 0, 0, 0, 0}},
        {"lz11 16 MiB: 32 bits", big, stored::lz11, {0x11, 0, 0, 0, 0, 0, 0, 1}},
        {"lz10 16 MiB refused", big, stored::lz10, {}},
        {"rle 16 MiB refused", big, stored::rle, {}},
    };
    for (const headcase& c : cases) {
        SCOPED_TRACE(c.name);
        bytes data(c.size, 0);
        for (std::size_t k = 0; k < c.size; k += 100003)
            data[k] = std::uint8_t(k);
        tavrik::core::result<buffer> b = compress(data, c.form, {});
        if (c.head.empty()) {
            ASSERT_FALSE(b);
            EXPECT_EQ(b.error().text, "16777216 bytes, more than " +
                                          std::string(storedname(c.form)) +
                                          " can state (16777215)");
            continue;
        }
        ASSERT_TRUE(b) << b.error().text;
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), b->begin()));
        EXPECT_EQ(decodesto(*b, data, 1, false), "");
    }
    EXPECT_FALSE(compress(bytes{1, 2}, stored::plain, {}));
}

TEST(compress, neverlongerthangreedy)
{
    std::vector<datacase> data = smalldata();
    // the real archives' members, when the samples are there
    for (const char* name : {"show.narc", "lobby.narc", "effects.narc"}) {
        const bytes archive = samplebytes(name);
        tavrik::core::result<container> c = readarchive(inmemory(archive));
        if (!c) continue;
        for (const entry& e : c->entries) {
            std::optional<buffer> b = readat(e.bytes, 0, e.bytes.size);
            if (b) data.push_back({std::string(name) + "/" + pathof(*c, e), *b});
        }
    }
    for (const datacase& d : data) {
        SCOPED_TRACE(d.name);
        EXPECT_LE(packed(d.data, stored::lz10).size(), lz10(d.data).size());
        EXPECT_LE(packed(d.data, stored::lz11).size(), lz11(d.data).size());
        EXPECT_LE(packed(d.data, stored::rle).size(), rle(d.data).size());
    }
}
