// Writing an archive again with members changed: its header, allocation, name and data
// sections, the members that did not change copied from the original.
#include <algorithm>
#include <map>

#include "files/rebuild.h"

namespace tavrik::files
{

namespace
{

constexpr std::uint64_t most = 0xFFFFFFFF; // offsets and sizes are 32-bit

void put16(buffer& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put32(buffer& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void tag(buffer& out, const char* name, std::uint64_t size)
{
    out.insert(out.end(), name, name + 4);
    put32(out, std::uint32_t(size));
}

// The byte the original's gaps between members (or after the last) hold; 0xFF, as real
// archives pad, when it has none.
std::uint8_t gapbyte(const container& c, const std::vector<const entry*>& order)
{
    std::uint64_t end = 0;
    for (const entry* e : order) {
        const std::uint64_t start = e->bytes.offset - c.data.offset;
        if (start > end) break;
        end = std::max(end, start + e->bytes.size);
    }
    std::optional<buffer> b = readat(c.data, end, 1);
    return b && b->size() == 1 ? (*b)[0] : 0xFF;
}

} // namespace

core::result<buffer> rebuildarchive(const container& c, const std::vector<change>& changes)
{
    if (c.rom) return core::failure("is a ROM image, not an archive");
    if (!c.damage.empty()) return core::failure("cannot be rebuilt: " + c.damage.front().text);
    const std::size_t count = c.entries.size();
    std::vector<const entry*> members(count, nullptr);
    for (const entry& e : c.entries) {
        if (e.damage)
            return core::failure("cannot be rebuilt: member " + pathof(c, e) + " " +
                                 e.damage->text);
        if (e.number < count) members[e.number] = &e;
    }
    std::vector<const buffer*> changed(count, nullptr);
    for (const change& ch : changes) {
        if (ch.number >= count || !members[ch.number] || changed[ch.number])
            return core::failure(
                "member number " + std::to_string(ch.number) +
                (ch.number < count && changed[ch.number] ? " changed twice" : " not found"));
        changed[ch.number] = &ch.bytes;
    }
    // the members in the order of their bytes, so that an archive with nothing changed comes
    // out as it was
    auto start = [&](const entry* e) { return e->bytes.offset - c.data.offset; };
    std::vector<const entry*> order(members.begin(), members.end());
    if (std::find(order.begin(), order.end(), nullptr) != order.end())
        return core::failure("cannot be rebuilt: its members are not numbered one after another");
    std::stable_sort(order.begin(), order.end(),
                     [&](const entry* a, const entry* b) { return start(a) < start(b); });
    const std::uint8_t pad = gapbyte(c, order);
    buffer data;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> table(count);
    // unchanged members that shared their bytes still share them
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::pair<std::uint64_t, std::uint64_t>> kept;
    for (const entry* e : order) {
        const std::pair<std::uint64_t, std::uint64_t> old{start(e), e->bytes.size};
        const buffer* fresh = changed[e->number];
        if (!fresh) {
            auto k = kept.find(old);
            if (k != kept.end()) {
                table[e->number] = k->second;
                continue;
            }
        }
        while (data.size() % 4)
            data.push_back(pad);
        const std::uint64_t at = data.size();
        if (fresh) {
            data.insert(data.end(), fresh->begin(), fresh->end());
        } else {
            data.resize(at + e->bytes.size);
            if (!readinto(e->bytes, 0, std::span(data).subspan(at)))
                return core::failure("member " + pathof(c, *e) + " cannot be read");
            kept[old] = {at, data.size()};
        }
        table[e->number] = {at, data.size()};
        if (data.size() > most - 0x10000)
            return core::failure("would pass 4 GiB, past the reach of its 32-bit offsets");
    }
    if (c.data.size % 4 == 0)
        while (data.size() % 4)
            data.push_back(pad);
    std::optional<buffer> head = readat(c.bytes, 0, 8);
    std::optional<buffer> names =
        c.names.size ? readat(c.names, 0, c.names.size) : std::optional<buffer>(buffer{});
    if (!head || head->size() < 8 || !names) return core::failure("cannot be read");
    if (names->empty()) {
        // none in the original: the name table of an archive without names
        tag(*names, "BTNF", 16);
        put32(*names, 4);
        put16(*names, 0);
        put16(*names, 1);
    }
    buffer out(head->begin(), head->end()); // its magic, byte order mark and version
    put32(out, 0);                          // its size, below
    put16(out, 16);
    put16(out, 3);
    tag(out, "BTAF", 12 + 8 * count);
    put16(out, std::uint32_t(count));
    put16(out, 0);
    for (const auto& [from, to] : table) {
        put32(out, std::uint32_t(from));
        put32(out, std::uint32_t(to));
    }
    out.insert(out.end(), names->begin(), names->end());
    tag(out, "GMIF", 8 + data.size());
    out.insert(out.end(), data.begin(), data.end());
    const std::uint32_t size = std::uint32_t(out.size());
    for (int k = 0; k < 4; ++k)
        out[8 + k] = std::uint8_t(size >> 8 * k);
    return out;
}

} // namespace tavrik::files
