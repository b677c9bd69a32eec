// tinygltf's loader on the exports, accessor reading, animation sampling and the skinning
// equation.
#include "support/readback.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include <glm/gtc/quaternion.hpp>

using namespace tavrik::ds;

// A refusal is recorded as a non-fatal failure, so the test goes on and the caller has to look at
// the optional before using the model.
std::optional<tinygltf::Model> readglb(const std::vector<std::uint8_t>& glb)
{
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    std::string error, warning;
    if (!loader.LoadBinaryFromMemory(&g, &error, &warning, glb.data(),
                                     static_cast<unsigned>(glb.size()))) {
        ADD_FAILURE() << "tinygltf refuses the export: " << error;
        return std::nullopt;
    }
    // A loader warning fails the test too, but EXPECT_EQ does not leave the function, so the model
    // is still returned.
    EXPECT_EQ(warning, "");
    return g;
}

std::optional<tinygltf::Model> readgltffile(const std::string& path)
{
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    std::string error, warning;
    // "out/A.GLB" gives "GLB", lowered to "glb" below. Without a dot, rfind returns npos and npos
    // + 1 wraps to 0, so the whole path counts as the extension and the text loader is used.
    std::string ext = path.substr(path.rfind('.') + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool binary = ext == "glb";
    const bool ok = binary ? loader.LoadBinaryFromFile(&g, &error, &warning, path)
                           : loader.LoadASCIIFromFile(&g, &error, &warning, path);
    if (!ok) {
        ADD_FAILURE() << "tinygltf refuses " << path << ": " << error;
        return std::nullopt;
    }
    EXPECT_EQ(warning, "");
    return g;
}

std::optional<tinygltf::Model> exportandread(const scene& s, const gltfoptions& o)
{
    std::vector<std::string> warnings;
    // The PNGs are encoded first because makegltf takes them as input. A warning here fails the
    // test without stopping the export.
    const pngset pngs = encodetextures(s, o, warnings);
    EXPECT_TRUE(warnings.empty());
    tavrik::core::result<gltfdocument> d = makegltf(s, pngs, o, gltfform::binary, "x");
    if (!d) {
        ADD_FAILURE() << d.error().text;
        return std::nullopt;
    }
    return readglb(glbbytes(*d));
}

// The result is flat: component c of element i is at i * components + c. Integers come out as
// stored, with no scaling for normalized accessors. An index of -1 becomes a huge size_t, so at()
// throws.
std::vector<double> accessorvalues(const tinygltf::Model& g, int accessor)
{
    const tinygltf::Accessor& a = g.accessors.at(static_cast<std::size_t>(accessor));
    const tinygltf::BufferView& v = g.bufferViews.at(static_cast<std::size_t>(a.bufferView));
    const std::vector<unsigned char>& data = g.buffers.at(static_cast<std::size_t>(v.buffer)).data;
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    // A byteStride of 0 means tightly packed elements: three floats give 3 * 4 = 12 bytes.
    const std::size_t stride = v.byteStride ? v.byteStride : std::size_t(components * size);
    std::vector<double> out;
    for (std::size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < components; ++c) {
            // With a stride of 12 and 4-byte components, component 1 of element 2 lies 2 * 12 + 4
            // = 28 bytes past the two offsets.
            const unsigned char* p =
                data.data() + v.byteOffset + a.byteOffset + i * stride + std::size_t(c * size);
            switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // memcpy, because nothing here guarantees that p is aligned for the type.
                std::memcpy(&f, p, 4);
                out.push_back(f);
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t u;
                std::memcpy(&u, p, 2);
                out.push_back(u);
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t u;
                std::memcpy(&u, p, 4);
                out.push_back(u);
                break;
            }
            default:
                out.push_back(*p);
            }
        }
    return out;
}

// Only the nodes' own transforms change, so nodeworlds and drawnof must be called afterwards to
// see the pose. Nodes without a channel keep what they had, including values left by an earlier
// call.
void poseat(tinygltf::Model& g, int animation, double time)
{
    const tinygltf::Animation& a = g.animations.at(static_cast<std::size_t>(animation));
    for (const tinygltf::AnimationChannel& c : a.channels) {
        const tinygltf::AnimationSampler& s = a.samplers.at(static_cast<std::size_t>(c.sampler));
        const std::vector<double> times = accessorvalues(g, s.input);
        const std::vector<double> values = accessorvalues(g, s.output);
        // Values per key: 12 values over 3 times make 4. The sampler must have at least one key,
        // since this divides by their number.
        const std::size_t n = values.size() / times.size();
        // the key at or before the time, and how far on towards the next
        std::size_t k = 0;
        // With keys at 0, 1 and 2, time 1 stops at k = 1. A time before the first key leaves k at
        // 0.
        while (k + 1 < times.size() && times[k + 1] <= time)
            ++k;
        double t = 0;
        // Between keys at 1 and 3, time 1.5 gives t = 0.25. Before the first key and from the last
        // one on, t stays 0, which holds the end value.
        if (k + 1 < times.size() && time > times[k])
            t = (time - times[k]) / (times[k + 1] - times[k]);
        if (s.interpolation == "STEP") t = 0;
        const std::size_t next = std::min(k + 1, times.size() - 1);
        std::vector<double> v(n);
        // Four values per key are taken as a rotation; anything else is blended component by
        // component.
        if (n == 4) {
            const auto quat = [&](std::size_t i) {
                // glTF stores x, y, z, w while this constructor takes w first, hence the index 4 *
                // i + 3 in front. The result is put back in glTF's order below.
                return glm::dquat(values[4 * i + 3], values[4 * i], values[4 * i + 1],
                                  values[4 * i + 2]);
            };
            const glm::dquat q = glm::slerp(quat(k), quat(next), t);
            v = {q.x, q.y, q.z, q.w};
        } else {
            for (std::size_t i = 0; i < n; ++i)
                v[i] = values[n * k + i] + (values[n * next + i] - values[n * k + i]) * t;
        }
        tinygltf::Node& node = g.nodes.at(static_cast<std::size_t>(c.target_node));
        if (c.target_path == "translation") node.translation = v;
        if (c.target_path == "rotation") node.rotation = v;
        if (c.target_path == "scale") node.scale = v;
    }
}

std::string glbjson(const std::vector<std::uint8_t>& glb)
{
    // The JSON text starts at byte 20: a 12-byte file header, then the first chunk's 4-byte length
    // and 4-byte type.
    if (glb.size() < 20) return "";
    std::uint32_t length = 0;
    std::memcpy(&length, glb.data() + 12, 4);
    // Comparing with size - 20, which cannot wrap after the check above, avoids adding to a length
    // read from the file. The returned text keeps any padding the chunk's length counts.
    if (length > glb.size() - 20) return "";
    return std::string(reinterpret_cast<const char*>(glb.data()) + 20, length);
}

// The channels come from the JSON and their sampler indices are looked up in `g`, so both must be
// the same export with animations and samplers in the same order.
std::vector<pointerchannel> pointerchannels(const nlohmann::json& doc, const tinygltf::Model& g,
                                            int animation)
{
    std::vector<pointerchannel> out;
    const nlohmann::json& a = doc.at("animations").at(static_cast<std::size_t>(animation));
    const tinygltf::Animation& read = g.animations.at(static_cast<std::size_t>(animation));
    for (const nlohmann::json& c : a.at("channels")) {
        if (c.at("target").at("path") != "pointer") continue;
        const tinygltf::AnimationSampler& s = read.samplers.at(c.at("sampler").get<std::size_t>());
        pointerchannel p{c.at("target").at("extensions").at("KHR_animation_pointer").at("pointer"),
                         accessorvalues(g, s.input), accessorvalues(g, s.output)};
        EXPECT_EQ(s.interpolation, "STEP") << p.pointer;
        EXPECT_FALSE(p.times.empty()) << p.pointer;
        // The max keeps the remainder from dividing by zero, because the failed expectation above
        // does not leave the loop.
        EXPECT_EQ(p.values.size() % std::max<std::size_t>(p.times.size(), 1), 0u) << p.pointer;
        // Channels without keys are dropped here, so pointersat can divide by the number of times.
        if (!p.times.empty()) out.push_back(std::move(p));
    }
    return out;
}

void pointersat(nlohmann::json& doc, const std::vector<pointerchannel>& channels, double time)
{
    for (const pointerchannel& c : channels) {
        const std::size_t n = c.values.size() / c.times.size();
        // the key at or before the time; the times are floats
        std::size_t k = 0;
        // A key stored as the float nearest 0.1 reads back as about 0.1000000015, just above a
        // time of 0.1; without the slack the key before it would be chosen. The slack is 1e-6 up
        // to one second and grows with the time, to 1e-5 at ten.
        while (k + 1 < c.times.size() && c.times[k + 1] <= time + 1e-6 * std::max(1.0, time))
            ++k;
        // One value per key becomes a plain number, and the loop below is skipped; several become
        // an array, as for a colour.
        nlohmann::json v = n == 1 ? nlohmann::json(c.values[k]) : nlohmann::json::array();
        for (std::size_t i = 0; n > 1 && i < n; ++i)
            v.push_back(c.values[n * k + i]);
        // Indexing with a JSON pointer creates members that are not there yet, so `doc` may hold
        // only a part of the export.
        doc[nlohmann::json::json_pointer(c.pointer)] = std::move(v);
    }
}

namespace
{

glm::dmat4 localof(const tinygltf::Node& n)
{
    // A full matrix takes precedence; the separate rotation, scale and translation are then not
    // looked at.
    if (n.matrix.size() == 16) {
        glm::dmat4 m;
        // glTF matrices are stored column by column and glm indexes the column first: element 13
        // goes to m[3][1], the y of the translation.
        for (int i = 0; i < 16; ++i)
            m[i / 4][i % 4] = n.matrix[static_cast<std::size_t>(i)];
        return m;
    }
    glm::dmat4 m(1.0);
    if (n.rotation.size() == 4)
        m = glm::dmat4(
            glm::mat3_cast(glm::dquat(n.rotation[3], n.rotation[0], n.rotation[1], n.rotation[2])));
    // Scaling the columns of the rotation equals multiplying by the scale on the right, so a point
    // is scaled first, then rotated, then moved.
    if (n.scale.size() == 3)
        for (int c = 0; c < 3; ++c)
            m[c] *= n.scale[static_cast<std::size_t>(c)];
    if (n.translation.size() == 3)
        m[3] = glm::dvec4(n.translation[0], n.translation[1], n.translation[2], 1.0);
    return m;
}

// Depth first, with a node's world stored before its children use it. `above` may refer to an
// element of `worlds`, so the vector must have its full size beforehand and never grow during the
// walk.
void visit(const tinygltf::Model& g, int node, const glm::dmat4& above,
           std::vector<glm::dmat4>& worlds, std::vector<int>* order)
{
    const tinygltf::Node& n = g.nodes[static_cast<std::size_t>(node)];
    worlds[static_cast<std::size_t>(node)] = above * localof(n);
    if (order) order->push_back(node);
    for (int c : n.children)
        visit(g, c, worlds[static_cast<std::size_t>(node)], worlds, order);
}

} // namespace

std::vector<glm::dmat4> nodeworlds(const tinygltf::Model& g)
{
    std::vector<glm::dmat4> worlds(g.nodes.size(), glm::dmat4(1.0));
    for (const tinygltf::Scene& s : g.scenes)
        for (int n : s.nodes)
            visit(g, n, glm::dmat4(1.0), worlds, nullptr);
    return worlds;
}

drawn drawnof(const tinygltf::Model& g, int scene)
{
    // All worlds are computed before any mesh is handled, because a skin's joints may come later
    // in the walk than the node that draws with them.
    std::vector<glm::dmat4> worlds(g.nodes.size(), glm::dmat4(1.0));
    std::vector<int> order;
    for (int n : g.scenes.at(static_cast<std::size_t>(scene)).nodes)
        visit(g, n, glm::dmat4(1.0), worlds, &order);
    drawn out;
    for (int node : order) {
        const tinygltf::Node& n = g.nodes[static_cast<std::size_t>(node)];
        if (n.mesh < 0) continue;
        std::vector<glm::dmat4> joints; // world · inverse bind of each joint
        if (n.skin >= 0) {
            const tinygltf::Skin& s = g.skins[static_cast<std::size_t>(n.skin)];
            const std::vector<double> ibm = accessorvalues(g, s.inverseBindMatrices);
            for (std::size_t j = 0; j < s.joints.size(); ++j) {
                glm::dmat4 inv;
                for (int i = 0; i < 16; ++i)
                    inv[i / 4][i % 4] = ibm[16 * j + static_cast<std::size_t>(i)];
                joints.push_back(worlds[static_cast<std::size_t>(s.joints[j])] * inv);
            }
        }
        for (const tinygltf::Primitive& p : g.meshes[static_cast<std::size_t>(n.mesh)].primitives) {
            // Primitives are expected to be indexed triangle lists: 36 indices count as 12
            // triangles.
            out.triangles +=
                static_cast<int>(g.accessors[static_cast<std::size_t>(p.indices)].count / 3);
            const std::vector<double> pos = accessorvalues(g, p.attributes.at("POSITION"));
            std::vector<double> js, ws;
            if (n.skin >= 0) {
                js = accessorvalues(g, p.attributes.at("JOINTS_0"));
                ws = accessorvalues(g, p.attributes.at("WEIGHTS_0"));
            }
            // Indices count from the primitive's own first vertex, but positions of all primitives
            // share one list. If 24 positions are already there, index 2 means position 26.
            const std::size_t first = out.positions.size();
            for (std::size_t i = 0; i < pos.size() / 3; ++i) {
                const glm::dvec4 v(pos[3 * i], pos[3 * i + 1], pos[3 * i + 2], 1.0);
                glm::dmat4 m = worlds[static_cast<std::size_t>(node)];
                if (n.skin >= 0) {
                    // For a skinned mesh the blend of joint matrices replaces the node's own world
                    // matrix, as glTF prescribes. Weights of 0.75 and 0.25 give three quarters of
                    // one joint's matrix plus a quarter of the other's.
                    m = glm::dmat4(0.0);
                    for (std::size_t k = 0; k < 4; ++k)
                        m += ws[4 * i + k] * joints.at(static_cast<std::size_t>(js[4 * i + k]));
                }
                out.positions.push_back(glm::dvec3(m * v));
            }
            const std::vector<double> index = accessorvalues(g, p.indices);
            for (std::size_t i = 0; i + 3 <= index.size(); i += 3) {
                std::array<glm::dvec3, 3> face;
                for (std::size_t c = 0; c < 3; ++c)
                    face[c] = out.positions.at(first + static_cast<std::size_t>(index[i + c]));
                out.faces.push_back(face);
            }
        }
    }
    return out;
}

std::optional<extents> boxof(const std::vector<glm::dvec3>& positions)
{
    std::optional<extents> box;
    for (const glm::dvec3& p : positions) {
        // The box is kept in floats, so each double position is narrowed before it is compared.
        const glm::vec3 f(p);
        // The first point sets both corners; starting from zeros would pull the origin into the
        // box.
        if (!box) box = extents{f, f};
        box->min = glm::min(box->min, f);
        box->max = glm::max(box->max, f);
    }
    return box;
}

int nodenamed(const tinygltf::Model& g, const std::string& name)
{
    // When several nodes share the name, the lowest index wins.
    for (std::size_t i = 0; i < g.nodes.size(); ++i)
        if (g.nodes[i].name == name) return static_cast<int>(i);
    return -1;
}
