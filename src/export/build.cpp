// The buffer views and accessors of the binary buffer.
#include "export/build.h"

#include <algorithm>
#include <cstring>

namespace
{

// Appends typed arrays to the document's one binary buffer and describes them in JSON. addfloats,
// addindices and addjoints copy their data through addview, hand the view's index to accessor and
// return the accessor's index. Nodes stay apart as structs, which addnode links by index. The
// arrays only grow here, so an index given out earlier stays valid.
constexpr int unsignedshort = 5123, unsignedint = 5125, floating = 5126; // component types

// Any count outside 1 to 4 gives MAT4, so a wrong count is not caught here.
const char* typename_(int components)
{
    switch (components) {
    case 1:
        return "SCALAR";
    case 2:
        return "VEC2";
    case 3:
        return "VEC3";
    case 4:
        return "VEC4";
    default:
        return "MAT4";
    }
}

int accessor(gltfbuild& b, int view, int componenttype, std::size_t count, int components)
{
    json a;
    a["bufferView"] = view;
    a["componentType"] = componenttype;
    a["count"] = count;
    a["type"] = typename_(components);
    b.accessors.push_back(std::move(a));
    return static_cast<int>(b.accessors.size()) - 1;
}

} // namespace

int addnode(gltfbuild& b, int parent, const std::string& name)
{
    gltfnode n;
    n.name = name;
    // The new node's own transform is the identity, so its world equals the parent's. It is a
    // copy: a later change to the parent's world does not reach it.
    if (parent >= 0) n.world = b.nodes[static_cast<std::size_t>(parent)].world;
    b.nodes.push_back(std::move(n));
    const int index = static_cast<int>(b.nodes.size()) - 1;
    // The parent is looked up again by index, because the push_back may have moved the nodes.
    if (parent >= 0) b.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    return index;
}

int addview(gltfbuild& b, const void* data, std::size_t size, int target)
{
    // Pads with zero bytes to the next multiple of 4: 5 bytes become 8, while 8 stay 8. The offset
    // is taken after this.
    b.bin.resize((b.bin.size() + 3) / 4 * 4);
    json v;
    v["buffer"] = 0;
    // glTF takes a missing byteOffset as 0, so the first view omits it.
    if (!b.bin.empty()) v["byteOffset"] = b.bin.size();
    v["byteLength"] = size;
    if (target) v["target"] = target;
    const std::size_t at = b.bin.size();
    b.bin.resize(at + size);
    std::memcpy(b.bin.data() + at, data, size);
    b.bufferviews.push_back(std::move(v));
    return static_cast<int>(b.bufferviews.size()) - 1;
}

int addfloats(gltfbuild& b, const std::vector<float>& v, int components, bool bounds, int target)
{
    const std::size_t count = v.size() / static_cast<std::size_t>(components);
    const int view = addview(b, v.data(), v.size() * sizeof(float), target);
    const int a = accessor(b, view, floating, count, components);
    if (bounds) {
        json lo = json::array(), hi = json::array();
        for (int c = 0; c < components; ++c) {
            // The vectors lie end to end, so component c recurs every `components` floats. The
            // first one seeds both bounds, so v must hold at least one vector when bounds are
            // asked for.
            float l = v[static_cast<std::size_t>(c)], h = l;
            for (std::size_t i = static_cast<std::size_t>(c); i < v.size();
                 i += static_cast<std::size_t>(components)) {
                l = std::min(l, v[i]);
                h = std::max(h, v[i]);
            }
            lo.push_back(l);
            hi.push_back(h);
        }
        b.accessors[static_cast<std::size_t>(a)]["min"] = std::move(lo);
        b.accessors[static_cast<std::size_t>(a)]["max"] = std::move(hi);
    }
    return a;
}

int addindices(gltfbuild& b, const std::vector<std::uint32_t>& v)
{
    const int view = addview(b, v.data(), v.size() * sizeof(std::uint32_t), elementarraybuffer);
    return accessor(b, view, unsignedint, v.size(), 1);
}

int addjoints(gltfbuild& b, const std::vector<std::uint16_t>& v)
{
    const int view = addview(b, v.data(), v.size() * sizeof(std::uint16_t), arraybuffer);
    return accessor(b, view, unsignedshort, v.size() / 4, 4);
}
