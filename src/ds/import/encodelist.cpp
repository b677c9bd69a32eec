// The vertex forms tried in order, the state the list has set so far, and the packing.
#include "ds/import/encodelist.h"

#include <optional>

namespace tavrik::ds
{

namespace
{

using position = std::array<std::int32_t, 3>;

std::uint32_t field(std::int32_t v, int bits, int at)
{
    return (static_cast<std::uint32_t>(v) & ((1u << bits) - 1)) << at;
}

std::uint32_t pair16(std::int32_t a, std::int32_t b)
{
    return field(a, 16, 0) | field(b, 16, 16);
}

std::uint32_t triple10(std::int32_t a, std::int32_t b, std::int32_t c)
{
    return field(a, 10, 0) | field(b, 10, 10) | field(c, 10, 20);
}

bool within(std::int32_t v, std::int32_t low, std::int32_t high)
{
    return v >= low && v <= high;
}

// The shortest command for `p` after the register `last` (none: not known yet).
listcommand vertexcommand(const position& p, const std::optional<position>& last)
{
    const std::int32_t x = p[0], y = p[1], z = p[2];
    if (last) {
        const position& l = *last;
        if (z == l[2]) return {0x25, {pair16(x, y)}};
        if (y == l[1]) return {0x26, {pair16(x, z)}};
        if (x == l[0]) return {0x27, {pair16(y, z)}};
        const std::int32_t dx = x - l[0], dy = y - l[1], dz = z - l[2];
        if (within(dx, -512, 511) && within(dy, -512, 511) && within(dz, -512, 511))
            return {0x28, {triple10(dx, dy, dz)}};
    }
    if (x % 64 == 0 && y % 64 == 0 && z % 64 == 0 && within(x / 64, -512, 511) &&
        within(y / 64, -512, 511) && within(z / 64, -512, 511))
        return {0x24, {triple10(x / 64, y / 64, z / 64)}};
    return {0x23, {pair16(x, y), field(z, 16, 0)}};
}

} // namespace

std::vector<listcommand> listcommands(const polygonrecord& p, std::span<const int> slots,
                                      std::int32_t posscale)
{
    std::vector<listcommand> out;
    std::optional<position> reg;
    std::optional<std::array<std::int32_t, 2>> texcoord;
    std::optional<std::uint16_t> colour;
    std::optional<std::array<std::int32_t, 3>> normal;
    int slot = -1;
    for (const listgroup& g : p.groups) {
        out.push_back({0x40, {static_cast<std::uint32_t>(g.primitive)}});
        for (const listvertex& v : g.vertices) {
            if (v.matrix >= 0 && static_cast<std::size_t>(v.matrix) < slots.size() &&
                slots[static_cast<std::size_t>(v.matrix)] != slot) {
                slot = slots[static_cast<std::size_t>(v.matrix)];
                const std::uint32_t s = static_cast<std::uint32_t>(posscale);
                out.push_back({0x14, {static_cast<std::uint32_t>(slot)}});
                out.push_back({0x1B, {s, s, s}});
                normal.reset(); // the DS lights a normal with the matrix of its time
            }
            if (p.texcoords && texcoord != v.texcoord) {
                texcoord = v.texcoord;
                out.push_back({0x22, {pair16(v.texcoord[0], v.texcoord[1])}});
            }
            if (p.colours && colour != v.colour) {
                colour = v.colour;
                out.push_back({0x20, {v.colour & 0x7FFFu}});
            }
            if (p.normals && normal != v.normal) {
                normal = v.normal;
                out.push_back({0x21, {triple10(v.normal[0], v.normal[1], v.normal[2])}});
            }
            out.push_back(vertexcommand(v.position, reg));
            reg = v.position;
        }
        out.push_back({0x41, {}});
    }
    return out;
}

bytes packcommands(std::span<const listcommand> commands)
{
    bytes out;
    for (std::size_t i = 0; i < commands.size(); i += 4) {
        const std::size_t n = std::min<std::size_t>(4, commands.size() - i);
        for (std::size_t k = 0; k < 4; ++k)
            put8(out, k < n ? commands[i + k].code : 0);
        for (std::size_t k = 0; k < n; ++k)
            for (std::uint32_t w : commands[i + k].params)
                put32(out, w);
    }
    return out;
}

} // namespace tavrik::ds
