// The compressed forms' headers, and the cheapest runs and literals of 0x30.
#include "files/compress.h"

#include <deque>
#include <vector>

namespace tavrik::files
{

namespace
{

constexpr std::size_t mostliterals = 128, leastrun = 3, mostrun = 130;

void put32(buffer& out, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(std::uint8_t(v >> 8 * k));
}

} // namespace

buffer packrle(std::span<const std::uint8_t> data)
{
    // the cheapest bytes to each position: literals cost one byte more than they hold, a run two
    const std::size_t n = data.size();
    std::vector<std::uint32_t> cost(n + 1);
    std::vector<std::int16_t> item(n + 1); // the item ending at each position: literals' count,
                                           // or a run's length negated
    // the positions literals or a run may start from, each cheapest first
    std::deque<std::size_t> literals, runs;
    std::size_t runstart = 0; // where the bytes equal to the one before the position start
    for (std::size_t j = 1; j <= n; ++j) {
        if (j >= 2 && data[j - 1] != data[j - 2]) runstart = j - 1;
        auto literalcost = [&](std::size_t i) { return std::int64_t(cost[i]) - std::int64_t(i); };
        while (!literals.empty() && literalcost(literals.back()) >= literalcost(j - 1))
            literals.pop_back();
        literals.push_back(j - 1);
        if (literals.front() + mostliterals < j) literals.pop_front();
        std::size_t from = literals.front();
        std::uint32_t best = cost[from] + std::uint32_t(j - from) + 1;
        item[j] = std::int16_t(j - from);
        if (j >= leastrun) {
            while (!runs.empty() && cost[runs.back()] >= cost[j - leastrun])
                runs.pop_back();
            runs.push_back(j - leastrun);
        }
        while (!runs.empty() && (runs.front() < runstart || runs.front() + mostrun < j))
            runs.pop_front();
        if (!runs.empty() && cost[runs.front()] + 2 < best) {
            best = cost[runs.front()] + 2;
            item[j] = std::int16_t(-std::int32_t(j - runs.front()));
        }
        cost[j] = best;
    }
    std::vector<std::size_t> ends;
    for (std::size_t j = n; j > 0; j -= std::size_t(item[j] < 0 ? -item[j] : item[j]))
        ends.push_back(j);
    buffer out;
    std::size_t at = 0;
    for (auto e = ends.rbegin(); e != ends.rend(); ++e) {
        const std::size_t len = *e - at;
        if (item[*e] < 0) {
            out.push_back(std::uint8_t(0x80 | (len - leastrun)));
            out.push_back(data[at]);
        } else {
            out.push_back(std::uint8_t(len - 1));
            out.insert(out.end(), data.begin() + std::ptrdiff_t(at),
                       data.begin() + std::ptrdiff_t(*e));
        }
        at = *e;
    }
    return out;
}

core::result<buffer> compress(std::span<const std::uint8_t> data, stored form,
                              const packrules& rules)
{
    const std::uint64_t n = data.size();
    if (form == stored::plain) return core::failure("plain is no compressed form");
    if (n > maxunpacked || (form != stored::lz11 && n > maxsize24))
        return core::failure(std::to_string(n) + " bytes, more than " + storedname(form) +
                             " can state (" +
                             std::to_string(form == stored::lz11 ? maxunpacked : maxsize24) + ")");
    const std::uint8_t kind = form == stored::lz10 ? 0x10 : form == stored::lz11 ? 0x11 : 0x30;
    buffer out;
    // 0x11 states a size of 0, or one past 24 bits, in the 32 bits after a 24-bit 0
    if (form == stored::lz11 && (n == 0 || n > maxsize24)) {
        put32(out, kind);
        put32(out, std::uint32_t(n));
    } else {
        put32(out, kind | std::uint32_t(n) << 8);
    }
    const buffer body =
        form == stored::rle ? packrle(data) : packlz(data, form == stored::lz11, rules.nearest);
    out.insert(out.end(), body.begin(), body.end());
    if (rules.pad)
        while (out.size() % 4)
            out.push_back(0);
    return out;
}

} // namespace tavrik::files
