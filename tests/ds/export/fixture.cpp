// Stream commands, display lists and rest nodes for the export fixtures.
#include "fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "ds/scene/stream.h"

using namespace tavrik::ds;

// The opcode's flag bits announce the optional slot bytes, and the store slot precedes the restore
// slot. With store 3 and no restore the bytes are 0x26, node, parent, attributes, 3; with both
// slots the opcode is 0x66.
bytes nodecommand(int node, int parent, int attributes, int store, int restore)
{
    const int code = 0x06 | (store >= 0 ? 0x20 : 0) | (restore >= 0 ? 0x40 : 0);
    bytes out{std::uint8_t(code), std::uint8_t(node), std::uint8_t(parent),
              std::uint8_t(attributes)};
    if (store >= 0) out.push_back(std::uint8_t(store));
    if (restore >= 0) out.push_back(std::uint8_t(restore));
    return out;
}

// The term count goes ahead of the terms, three bytes a term. Values are cut to a byte, so a
// weight must stay at 255 or less: 256 would be stored as 0.
bytes blendcommand(int dest, const std::vector<std::array<int, 3>>& terms)
{
    bytes out{0x09, std::uint8_t(dest), std::uint8_t(terms.size())};
    for (const auto& t : terms)
        for (int v : t)
            out.push_back(std::uint8_t(v));
    return out;
}

bytes drawcommand(int material, int polygon)
{
    return {0x04, std::uint8_t(material), 0x05, std::uint8_t(polygon)};
}

bytes cat(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

scenenode restnode(const std::string& name, glm::vec3 t, glm::mat3 r, glm::vec3 s)
{
    scenenode n;
    n.name = name;
    n.rest.translation = t;
    n.rest.rotation = r;
    n.rest.scale = s;
    return n;
}

glm::mat3 turn(float degrees, glm::vec3 axis)
{
    return glm::mat3(glm::rotate(glm::mat4(1.0f), glm::radians(degrees), axis));
}

gcommand grestore(int slot)
{
    return {0x14, {static_cast<std::uint32_t>(slot)}};
}

gcommand gnormal(glm::vec3 n)
{
    // Ten-bit two's complement with 9 fraction bits: 1.0 would be 512, one past the largest value,
    // so it is clamped to 511. The mask drops the sign bits above the field, which would spill
    // into the next one: -1 becomes -511, stored as 0x201.
    auto field = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(v * 512), -511L, 511L)) & 0x3FF;
    };
    return {0x21, {field(n.x) | field(n.y) << 10 | field(n.z) << 20}};
}

bytes trianglelist(const std::vector<glm::vec3>& vertices,
                   const std::vector<std::vector<gcommand>>& before)
{
    std::vector<gcommand> c{gbegin(0)};
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // `before` may be shorter than `vertices`; the vertices past its end get no commands of
        // their own.
        if (i < before.size()) c.insert(c.end(), before[i].begin(), before[i].end());
        c.push_back(gvertex(vertices[i].x, vertices[i].y, vertices[i].z));
    }
    c.push_back(gend());
    return packcommands(c);
}

scene scenewith(const modelbytes& mb, std::vector<scenetexture> textures)
{
    scenemodel m;
    m.name = mb.name;
    m.nodes = mb.nodes;
    m.scalingrule = mb.scalingrule;
    m.posscale = mb.posscale;
    m.materials = mb.materials;
    m.source.stream = mb.stream;
    // The closing command is added here, so the streams passed in go without it.
    m.source.stream.push_back(0x01);
    for (std::size_t i = 0; i < mb.lists.size(); ++i)
        m.source.polygons.push_back({"polygon" + std::to_string(i), 0, mb.lists[i]});
    // Fixed point with 12 fraction bits: 1.0 is stored as 4096 and -0.5 as the two's complement of
    // 2048. An envelope takes 12 + 9 = 21 words.
    for (const auto& e : mb.envelopes) {
        for (float v : e)
            put32(m.source.envelopes, static_cast<std::uint32_t>(std::lround(v * 4096)));
        for (int i = 0; i < 9; ++i) // the normal matrix: the identity
            put32(m.source.envelopes, i % 4 == 0 ? 4096 : 0);
    }
    scene s;
    s.textures = std::move(textures);
    // The run reads the textures from `s`, as the parameter has been moved from by now.
    runstream(m, restpose(m), glm::mat4(1.0f), s.textures);
    EXPECT_FALSE(m.damaged) << m.damaged->what;
    s.models.push_back(std::move(m));
    return s;
}

void expectsamedrawing(const scene& s, const tinygltf::Model& g, std::size_t k, double tolerance)
{
    const scenemodel& m = s.models[k];
    std::vector<glm::dvec3> want;
    int triangles = 0;
    for (const scenepolygon& p : m.polygons) {
        triangles += static_cast<int>(p.indices.size() / 3);
        for (const scenevertex& v : p.vertices)
            want.push_back(glm::dvec3(v.position));
    }
    drawn got = drawnof(g, static_cast<int>(k));
    EXPECT_EQ(got.triangles, triangles);
    auto less = [](const glm::dvec3& a, const glm::dvec3& b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    };
    // The pairing below needs equal counts: with too few exported vertices the search would run
    // out of untaken ones and fall back on index 0.
    ASSERT_EQ(got.positions.size(), want.size());
    // the export keeps every vertex and groups them: compare in each one's nearest order
    std::vector<bool> taken(got.positions.size());
    std::sort(want.begin(), want.end(), less);
    int faults = 0;
    for (const glm::dvec3& w : want) {
        std::size_t best = 0;
        double bestd = INFINITY;
        // A taken vertex is not offered again, so two scene vertices at one place need two
        // exported ones there.
        for (std::size_t i = 0; i < got.positions.size(); ++i)
            if (!taken[i] && glm::length(got.positions[i] - w) < bestd) {
                bestd = glm::length(got.positions[i] - w);
                best = i;
            }
        taken[best] = true;
        // The floor of 1 keeps the tolerance absolute for small coordinates. With a largest
        // coordinate of 200, a tolerance of 1e-5 allows a distance of 0.002.
        const double size = std::max({1.0, std::abs(w.x), std::abs(w.y), std::abs(w.z)});
        if (bestd > tolerance * size && ++faults <= 5)
            ADD_FAILURE() << "vertex (" << w.x << ", " << w.y << ", " << w.z << ") is drawn "
                          << bestd << " away";
    }
}
