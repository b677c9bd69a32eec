// gltfmaker: every accessor in a view of its own in the one buffer.
#include "gltfmaker.h"

#include <cstring>
#include <sstream>

#include "core/writepng.h"

namespace
{

// Counts other than 1, 2, 3 and 16 fall through to VEC4, so a caller must not pass anything else
// but 4.
int typeof(int components)
{
    switch (components) {
    case 1:
        return TINYGLTF_TYPE_SCALAR;
    case 2:
        return TINYGLTF_TYPE_VEC2;
    case 3:
        return TINYGLTF_TYPE_VEC3;
    case 16:
        return TINYGLTF_TYPE_MAT4;
    default:
        return TINYGLTF_TYPE_VEC4;
    }
}

// Appends the bytes to buffer 0 and gives the index of the new view. The padding must come before
// the offset is taken: after 70 bytes the next view starts at 72, which suits the 4-byte floats
// and indices.
int view(tinygltf::Model& g, const void* data, std::size_t size)
{
    std::vector<unsigned char>& b = g.buffers[0].data;
    while (b.size() % 4)
        b.push_back(0);
    tinygltf::BufferView v;
    v.buffer = 0;
    v.byteOffset = b.size();
    v.byteLength = size;
    b.insert(b.end(), static_cast<const unsigned char*>(data),
             static_cast<const unsigned char*>(data) + size);
    g.bufferViews.push_back(v);
    return int(g.bufferViews.size()) - 1;
}

// The accessor starts at the beginning of its view, and count is in elements, not bytes. Nothing
// here checks that they fit the view, so the callers work out both from the same vector.
int accessor(tinygltf::Model& g, int v, int type, int component, std::size_t count)
{
    tinygltf::Accessor a;
    a.bufferView = v;
    a.type = type;
    a.componentType = component;
    a.count = count;
    g.accessors.push_back(a);
    return int(g.accessors.size()) - 1;
}

} // namespace

// The other methods write straight to buffer 0 and scene 0, so both must exist before anything is
// added.
gltfmaker::gltfmaker()
{
    g.asset.version = "2.0";
    g.buffers.emplace_back();
    g.scenes.emplace_back();
    g.defaultScene = 0;
}

// The vector's length should be a multiple of the component count; the division drops a remainder,
// though its bytes are still stored.
int gltfmaker::floats(const std::vector<float>& v, int components)
{
    const int at = view(g, v.data(), 4 * v.size());
    const int a = accessor(g, at, typeof(components), TINYGLTF_COMPONENT_TYPE_FLOAT,
                           v.size() / std::size_t(components));
    // Every non-empty three-component accessor gets bounds, whatever its use. They start from the
    // first element and i % 3 picks the axis, so a unit quad gives (0, 0, 0) and (1, 1, 0).
    if (components == 3 && !v.empty()) { // POSITION needs its bounds
        tinygltf::Accessor& acc = g.accessors[std::size_t(a)];
        acc.minValues = {v[0], v[1], v[2]};
        acc.maxValues = acc.minValues;
        for (std::size_t i = 0; i < v.size(); ++i) {
            acc.minValues[i % 3] = std::min(acc.minValues[i % 3], double(v[i]));
            acc.maxValues[i % 3] = std::max(acc.maxValues[i % 3], double(v[i]));
        }
    }
    return a;
}

int gltfmaker::indices(const std::vector<std::uint32_t>& v)
{
    return accessor(g, view(g, v.data(), 4 * v.size()), TINYGLTF_TYPE_SCALAR,
                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, v.size());
}

// Four 16-bit joint numbers make one vertex, so 16 values give a count of 4.
int gltfmaker::joints(const std::vector<std::uint16_t>& v)
{
    return accessor(g, view(g, v.data(), 2 * v.size()), TINYGLTF_TYPE_VEC4,
                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, v.size() / 4);
}

// A parent has to be added before its children, since its index is used at once. Adding a node may
// move the others, so a reference into g.nodes should not be kept across a call.
int gltfmaker::node(const std::string& name, int parent, glm::vec3 translation)
{
    tinygltf::Node n;
    n.name = name;
    if (translation != glm::vec3(0.0f))
        n.translation = {translation.x, translation.y, translation.z};
    g.nodes.push_back(n);
    const int at = int(g.nodes.size()) - 1;
    if (parent < 0)
        g.scenes[0].nodes.push_back(at);
    else
        g.nodes[std::size_t(parent)].children.push_back(at);
    return at;
}

// The reference given back points into g.meshes, and the next call may move that storage.
// Attributes must be added before another mesh is made.
tinygltf::Primitive& gltfmaker::mesh(int node, const std::vector<glm::vec3>& positions,
                                     const std::vector<std::uint32_t>& triangles, int material)
{
    std::vector<float> p;
    for (const glm::vec3& v : positions)
        p.insert(p.end(), {v.x, v.y, v.z});
    tinygltf::Primitive prim;
    prim.attributes["POSITION"] = floats(p, 3);
    prim.indices = indices(triangles);
    prim.material = material;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh m;
    // The mesh takes its node's name, which is the name the importer's messages about a mesh then
    // show.
    m.name = g.nodes[std::size_t(node)].name;
    m.primitives.push_back(prim);
    g.meshes.push_back(m);
    g.nodes[std::size_t(node)].mesh = int(g.meshes.size()) - 1;
    return g.meshes.back().primitives.back();
}

int gltfmaker::material(const std::string& name, bool unlit, int image, int wraps, int wrapt)
{
    tinygltf::Material m;
    m.name = name;
    if (unlit) m.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
    // Each textured material gets a sampler and a texture of its own, so two materials can wrap
    // the same image differently.
    if (image >= 0) {
        tinygltf::Sampler s;
        s.wrapS = wraps;
        s.wrapT = wrapt;
        g.samplers.push_back(s);
        tinygltf::Texture t;
        t.source = image;
        t.sampler = int(g.samplers.size()) - 1;
        g.textures.push_back(t);
        m.pbrMetallicRoughness.baseColorTexture.index = int(g.textures.size()) - 1;
    }
    g.materials.push_back(m);
    return int(g.materials.size()) - 1;
}

int gltfmaker::image(const std::string& name, const tavrik::core::image& img)
{
    std::vector<std::uint8_t> png;
    std::string error;
    tavrik::core::writepngbytes(img, png, error);
    tinygltf::Image i;
    i.name = name;
    // An image kept in a buffer view has no file name to tell its type, so glTF requires the type
    // to be given.
    i.mimeType = "image/png";
    i.bufferView = view(g, png.data(), png.size());
    g.images.push_back(i);
    return int(g.images.size()) - 1;
}

std::vector<std::uint8_t> gltfmaker::glb() const
{
    tinygltf::Model copy = g;
    // Works on a copy because the method is const. The buffer goes when no view was written, as in
    // a document of bare nodes.
    if (copy.buffers[0].data.empty()) copy.buffers.clear(); // a .glb without a BIN chunk
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    // The last two arguments turn off indented JSON and ask for the binary form.
    writer.WriteGltfSceneToStream(&copy, out, false, true);
    const std::string s = out.str();
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// The corners go round the quad, so the triangles 0 1 2 and 0 2 3 share the diagonal from corner 0
// to corner 2.
std::vector<glm::vec3> quadcorners(float x0, float y0, float x1, float y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}
