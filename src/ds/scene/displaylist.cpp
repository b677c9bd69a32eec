// The display-list commands in their packed form: four codes to a word, each word followed by
// its commands' parameters. Vertices are collected, and each group is cut into triangles.
#include "ds/scene/displaylist.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "core/numbers.h"

namespace tavrik::ds
{

using core::colour15;
using core::fx16;
using core::fx32;
using core::slotcount;

namespace
{

// A signed field of `bits` bits at bit `at` of `word`.
int field(std::uint32_t word, int at, int bits)
{
    // With 10 bits, 0x1FF stays 511, while 0x200 has its top bit set and gives 512 - 1024 = -512.
    const std::uint32_t v = (word >> at) & ((1u << bits) - 1);
    return v & (1u << (bits - 1)) ? static_cast<int>(v) - (1 << bits) : static_cast<int>(v);
}

// Three signed 10-bit fields with x lowest; the top two bits of the word are ignored. A field
// spans -512 to 511, so a divisor of 64 gives -8 up to just under 8.
glm::vec3 triple10(std::uint32_t word, float divisor)
{
    return glm::vec3(field(word, 0, 10), field(word, 10, 10), field(word, 20, 10)) / divisor;
}

// The number of parameter words that follow a command. An unlisted code gives -1 and runlist has
// to stop there, since without its length the place of the next command's parameters is unknown.
int paramcount(int code)
{
    switch (code) {
    case 0x00:
    case 0x41:
        return 0;
    case 0x14:
    case 0x20:
    case 0x21:
    case 0x22:
    case 0x24:
    case 0x25:
    case 0x26:
    case 0x27:
    case 0x28:
    case 0x40:
        return 1;
    case 0x23:
        return 2;
    case 0x1B:
        return 3;
    default:
        return -1;
    }
}

// The triangles, edges and counts of one begin/end group over vertices [first, end) of `p`.
void closegroup(int primitive, std::size_t first, scenepolygon& p)
{
    // Every vertex from `first` to the end of p.vertices belongs to this group, so it must be
    // closed before another vertex is appended. An empty group is still recorded, with count 0.
    const std::size_t n = p.vertices.size() - first;
    p.groups.push_back({primitive, static_cast<int>(n)});
    // The cases below number vertices within the group; adding `first` turns that into an index
    // into p.vertices.
    auto tri = [&](std::size_t a, std::size_t b, std::size_t c) {
        for (std::size_t v : {a, b, c})
            p.indices.push_back(static_cast<std::uint32_t>(first + v));
    };
    auto edge = [&](std::size_t a, std::size_t b) {
        p.edges.push_back(static_cast<std::uint32_t>(first + a));
        p.edges.push_back(static_cast<std::uint32_t>(first + b));
    };
    switch (primitive) {
    case 0:
        // Vertices left over at the end draw nothing: 7 vertices give two triangles, and the
        // seventh is unused.
        for (std::size_t i = 0; i + 3 <= n; i += 3) {
            tri(i, i + 1, i + 2);
            edge(i, i + 1);
            edge(i + 1, i + 2);
            edge(i + 2, i);
        }
        p.triangles += static_cast<int>(n / 3);
        break;
    case 1:
        for (std::size_t i = 0; i + 4 <= n; i += 4) {
            // A quad is cut along the diagonal from its first to its third vertex. Only the four
            // sides go into the edges, so the diagonal does not show as one.
            tri(i, i + 1, i + 2);
            tri(i, i + 2, i + 3);
            for (std::size_t k = 0; k < 4; ++k)
                edge(i + k, i + (k + 1) % 4);
        }
        p.quads += static_cast<int>(n / 4);
        break;
    case 2:
        // each edge once: along the strip, and across to the vertex after next
        for (std::size_t i = 0; i + 3 <= n; ++i) {
            // Each further vertex of a strip turns the winding round, so odd triangles swap their
            // first two vertices: 0 1 2, then 2 1 3.
            if (i % 2 == 0)
                tri(i, i + 1, i + 2);
            else
                tri(i + 1, i, i + 2);
            if (i == 0) edge(0, 1);
            edge(i + 1, i + 2);
            edge(i, i + 2);
        }
        // The test for 3 is needed because n is unsigned, and n - 2 would wrap for a group of one
        // vertex.
        p.triangles += n >= 3 ? static_cast<int>(n - 2) : 0;
        break;
    case 3:
        // quad k is v2k v2k+1 v2k+3 v2k+2
        for (std::size_t i = 0; i + 4 <= n; i += 2) {
            tri(i, i + 1, i + 3);
            tri(i, i + 3, i + 2);
            // The side shared with the next quad is added here as its far side, so only the first
            // quad adds its near one.
            if (i == 0) edge(0, 1);
            edge(i + 1, i + 3);
            edge(i + 3, i + 2);
            edge(i + 2, i);
        }
        // Six vertices give 6 / 2 - 1 = 2 quads; an odd last vertex adds none.
        p.quads += n >= 4 ? static_cast<int>(n / 2 - 1) : 0;
        break;
    }
}

// The four bytes at `p`, low byte first, in one load where the machine is little-endian.
std::uint32_t littleword(const std::uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t v;
        // A copy and not a cast pointer, since `p` may have any alignment.
        std::memcpy(&v, p, 4);
        return v;
    }
    // The top byte is made unsigned before its shift, so that a value of 0x80 or more does not
    // reach the sign bit of an int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::string hexbyte(int code)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x", code & 0xFF);
    return text;
}

} // namespace

std::optional<damage> runlist(const polygonsource& list, listcontext& c, scenepolygon& out)
{
    const std::vector<std::uint8_t>& d = list.list;
    auto word = [&](std::size_t at) { return littleword(d.data() + at); };
    // `at` counts within the list; adding the list's own offset makes the damage a position in the
    // file.
    auto stop = [&](std::size_t at, const std::string& what) {
        return damage{list.offset + at, "display list of '" + list.name + "': " + what};
    };

    int primitive = -1; // -1: no open group
    bool stray = false; // the last vertex lay outside a group, in the run last in out.groups
    std::size_t groupstart = 0;
    // The last position is kept between vertices because commands 0x25 to 0x27 set only two
    // coordinates and 0x28 adds to all three.
    glm::vec3 reg{0.0f};
    glm::vec2 texcoord{0.0f};
    // Held untransformed until a vertex is emitted, so a matrix change between the normal and the
    // vertex applies to both. Until the list sets one, its vertices keep their default normals.
    std::optional<glm::vec3> normal;
    // Turns texels into fractions of the texture: texel 32 of a 64 texel width becomes 0.5.
    const glm::vec2 texscale = 1.0f / c.texsize;
    std::optional<damage> result;
    std::size_t pos = 0;
    auto emit = [&] {
        // Setting `result` ends both loops below. The room is part of the context, so lists run
        // with the same context draw on one allowance.
        if (c.room == 0) {
            result =
                stop(pos, "the model draws more than " + std::to_string(maxvertices) + " vertices");
            return;
        }
        --c.room;
        scenevertex v;
        // `position` uses the full matrix, `local` only the part after the source `base`, which
        // v.source records beside it.
        v.position = glm::vec3(c.cur.m * glm::vec4(reg, 1.0f));
        v.local = glm::vec3(c.cur.k * glm::vec4(reg, 1.0f));
        if (normal) {
            const glm::vec3 n = c.cur.n * *normal, ln = glm::mat3(c.cur.k) * *normal;
            // A zero scale can leave a normal of length 0, which is kept as it is, since
            // normalizing would divide by zero.
            v.normal = glm::length(n) > 0 ? glm::normalize(n) : n;
            v.localnormal = glm::length(ln) > 0 ? glm::normalize(ln) : ln;
        }
        v.colour = c.colour;
        v.uv = texcoord * texscale;
        v.source = c.cur.base;
        out.vertices.push_back(v);
        if (primitive < 0) { // outside a group: a run of its own
            // The first stray vertex opens a run marked -1 and later ones only raise its count;
            // such runs get no indices or edges.
            if (!stray) out.groups.push_back({-1, 0});
            ++out.groups.back().second;
            stray = true;
        }
    };
    auto endgroup = [&] {
        // Does nothing to the geometry when no group is open, so it can be called at a begin, at
        // an end and after the last command alike.
        if (primitive >= 0) closegroup(primitive, groupstart, out);
        primitive = -1;
        stray = false;
    };

    // room for the vertices and triangles that a list of this size can hold at most
    const std::size_t most = std::min(d.size() / 5, c.room);
    // A vertex takes at least one code byte and one parameter word, hence the division by 5.
    out.vertices.reserve(out.vertices.size() + most);
    // Strips are the densest case: n vertices give at most n - 2 triangles of three indices and 2n
    // - 3 edges of two.
    out.indices.reserve(out.indices.size() + 3 * most);
    out.edges.reserve(out.edges.size() + 4 * most);
    // Fewer than 4 bytes at the end cannot hold a packed word and are ignored.
    while (!result && pos + 4 <= d.size()) {
        const std::size_t packedat = pos;
        const std::uint32_t packed = word(pos);
        pos += 4;
        for (int i = 0; i < 4 && !result; ++i) {
            // The lowest byte runs first: 0x00002340 is 0x40, 0x23 and two commands without
            // effect. The parameter of 0x40 is the next word and those of 0x23 the two after it.
            const int code = static_cast<int>((packed >> (8 * i)) & 0xFF);
            const int n = paramcount(code);
            if (n < 0) {
                result = stop(packedat, "unknown command " + hexbyte(code));
                break;
            }
            // This check must precede the reads, since word() does not test its position.
            if (pos + 4 * static_cast<std::size_t>(n) > d.size()) {
                result =
                    stop(packedat, "command " + hexbyte(code) + " has its parameters past the end");
                break;
            }
            const std::uint32_t p0 = n > 0 ? word(pos) : 0;
            const std::uint32_t p1 = n > 1 ? word(pos + 4) : 0;
            switch (code) {
            case 0x14:
                if (p0 >= static_cast<std::uint32_t>(slotcount)) {
                    result = stop(pos, "restores slot " + std::to_string(p0));
                    break;
                }
                // The slot is copied whole, so later scaling in the list changes the current
                // matrix and leaves the slot alone.
                c.cur = (*c.slots)[p0];
                break;
            case 0x1B:
                scaleby(c.cur, glm::vec3(fx32(p0), fx32(p1), fx32(word(pos + 8))));
                break;
            case 0x20:
                c.colour = colour15(p0);
                out.hascolours = true;
                break;
            case 0x21:
                normal = triple10(p0, 512.0f);
                out.hasnormals = true;
                break;
            case 0x22:
                // Both coordinates are signed with four fraction bits: a raw 24 is 1.5 texels.
                texcoord = glm::vec2(field(p0, 0, 16), field(p0, 16, 16)) / 16.0f;
                break;
            case 0x23:
                reg = glm::vec3(fx16(p0), fx16(p0 >> 16), fx16(p1));
                emit();
                break;
            case 0x24:
                reg = triple10(p0, 64.0f);
                emit();
                break;
            case 0x25:
                // z stays that of the vertex before.
                reg.x = fx16(p0);
                reg.y = fx16(p0 >> 16);
                emit();
                break;
            case 0x26:
                reg.x = fx16(p0);
                reg.z = fx16(p0 >> 16);
                emit();
                break;
            case 0x27:
                reg.y = fx16(p0);
                reg.z = fx16(p0 >> 16);
                emit();
                break;
            case 0x28:
                // A step from the last position and not a new one, each coordinate from -0.125 to
                // just under 0.125.
                reg += triple10(p0, 4096.0f);
                emit();
                break;
            case 0x40:
                // closegroup knows the primitives 0 to 3 only.
                if (p0 > 3) {
                    result = stop(pos, "begins primitive " + std::to_string(p0));
                    break;
                }
                // A begin also closes a group left open. This has to happen before the next two
                // lines overwrite the primitive and start that closegroup needs.
                endgroup();
                primitive = static_cast<int>(p0);
                groupstart = out.vertices.size();
                break;
            case 0x41:
                endgroup();
                break;
            }
            pos += 4 * static_cast<std::size_t>(n);
        }
    }
    // A list that ends or stops inside a group still gets the triangles of the vertices it has.
    endgroup();
    return result;
}

} // namespace tavrik::ds
