// A radix (Patricia) tree over the 128 bits of each 16-byte name: bit b is bit b % 8 of byte
// b / 8; the root tests bit 127 and leads left only; every other node tests the highest bit in
// which its name differs from the one the search reached before it was inserted.
#include "ds/import/dictionary.h"

#include <algorithm>
#include <array>
#include <set>

namespace tavrik::ds
{

namespace
{

using key = std::array<std::uint8_t, 16>;

key keyof(const std::string& name)
{
    key k{};
    for (std::size_t i = 0; i < name.size() && i < k.size(); ++i)
        k[i] = std::uint8_t(name[i]);
    return k;
}

unsigned bitof(const key& k, unsigned b)
{
    return k[b / 8] >> (b % 8) & 1;
}

struct node {
    unsigned bit = 127;
    std::size_t left = 0, right = 0, entry = 0;
};

// The search for `k` from the root, down while the bits tested fall and stay above `above`:
// the node it came from and the node it stopped at.
std::pair<std::size_t, std::size_t> descend(const std::vector<node>& nodes, const key& k, int above)
{
    std::size_t from = 0, at = nodes[0].left;
    while (nodes[from].bit > nodes[at].bit && int(nodes[at].bit) > above) {
        from = at;
        at = bitof(k, nodes[at].bit) ? nodes[at].right : nodes[at].left;
    }
    return {from, at};
}

} // namespace

std::string fitname(std::string_view name)
{
    std::size_t n = std::min<std::size_t>(name.size(), 16);
    // back to the start of a character when the cut falls inside one
    if (n < name.size())
        while (n > 0 && (std::uint8_t(name[n]) & 0xC0) == 0x80)
            --n;
    std::string out(name.substr(0, n));
    if (out.size() == 16 && std::uint8_t(out[15]) >= 0x80) {
        out.pop_back();
        while (!out.empty() && (std::uint8_t(out.back()) & 0xC0) == 0x80)
            out.pop_back();
        if (!out.empty() && std::uint8_t(out.back()) >= 0xC0) out.pop_back();
    }
    return out;
}

std::optional<std::string> badname(std::span<const std::string> names)
{
    std::set<std::string> seen;
    for (const std::string& n : names) {
        if (n.empty()) return "a name is empty";
        if (n.size() > 16) return "'" + n + "' is longer than 16 bytes";
        if (n.size() == 16 && std::uint8_t(n[15]) >= 0x80)
            return "'" + n +
                   "' ends in a 16th byte of 0x80 or above, which the name search "
                   "cannot tell";
        if (!seen.insert(n).second) return "'" + n + "' is named twice";
    }
    return std::nullopt;
}

std::vector<std::uint8_t> nametree(std::span<const std::string> names,
                                   std::span<const std::size_t> order)
{
    std::vector<key> keys;
    for (const std::string& n : names)
        keys.push_back(keyof(n));
    std::vector<node> nodes(1);
    for (std::size_t e : order) {
        const key& k = keys[e];
        // the name met at the end of a search, against which the new one is told apart
        const std::size_t met = descend(nodes, k, -1).second;
        const key other = met == 0 ? key{} : keys[nodes[met].entry];
        unsigned bit = 127;
        while (bit > 0 && bitof(k, bit) == bitof(other, bit))
            --bit;
        // the new node goes where the tested bits fall below its own
        const auto [from, at] = descend(nodes, k, int(bit));
        const std::size_t fresh = nodes.size();
        node n{bit, fresh, fresh, e};
        (bitof(k, bit) ? n.left : n.right) = at;
        nodes.push_back(n);
        if (from == 0 || !bitof(k, nodes[from].bit))
            nodes[from].left = fresh;
        else
            nodes[from].right = fresh;
    }
    std::vector<std::uint8_t> out;
    for (const node& n : nodes)
        out.insert(out.end(), {std::uint8_t(n.bit), std::uint8_t(n.left), std::uint8_t(n.right),
                               std::uint8_t(n.entry)});
    return out;
}

std::vector<std::uint8_t> writedictionary(std::span<const std::string> names, std::size_t unitsize,
                                          std::span<const std::uint8_t> entries)
{
    const std::size_t n = names.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    const std::vector<std::uint8_t> tree = nametree(names, order);
    const std::size_t entriesat = 8 + tree.size(); // the entries' own header, then the entries
    const std::size_t size = entriesat + 4 + unitsize * n + 16 * n;
    std::vector<std::uint8_t> out;
    auto put16 = [&](std::size_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    out.push_back(0);
    out.push_back(std::uint8_t(n));
    put16(size);
    put16(8); // where the tree starts
    put16(entriesat);
    out.insert(out.end(), tree.begin(), tree.end());
    put16(unitsize);
    put16(4 + unitsize * n); // the names, from the entries' own header
    out.insert(out.end(), entries.begin(), entries.end());
    for (const std::string& name : names) {
        const key k = keyof(name);
        out.insert(out.end(), k.begin(), k.end());
    }
    return out;
}

} // namespace tavrik::ds
