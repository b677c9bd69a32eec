// The buffer views and accessors of the binary buffer.
#include "ds/export/build.h"

#include <algorithm>
#include <cstring>

namespace tavrik::ds
{

namespace
{

// Accessor data is gathered first and laid out later. Each accessor appends its bytes to a growing
// view shared with others of its kind, while an empty entry in `bufferviews` holds that view's
// index. placeviews then gives the views their offsets, fills those entries and moves the bytes
// into `parts`, so it has to run once, after the last accessor. Views from addview go straight
// into the buffer behind whatever is there already.
constexpr int unsignedshort = 5123, unsignedint = 5125, floating = 5126; // component types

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

// The accessor over `count` elements of `components` each, its bytes appended to the view of
// its kind.
int accessor(gltfbuild& b, const void* data, std::size_t size, int target, int componenttype,
             std::size_t count, int components, bool keys = false)
{
    // Only vertex attributes get a stride: three VEC3 floats are 36 bytes, so 36 / 3 = 12. `count`
    // must not be 0 for them.
    const int stride = target == arraybuffer ? static_cast<int>(size / count) : 0;
    auto at = std::find_if(b.views.begin(), b.views.end(), [&](const viewdata& v) {
        return v.target == target && v.stride == stride && v.componenttype == componenttype &&
               v.keys == keys;
    });
    if (at == b.views.end()) {
        // The index is fixed now, since accessors name the view before its offset is known;
        // placeviews replaces the empty object.
        b.views.push_back(viewdata{
            target, stride, componenttype, keys, static_cast<int>(b.bufferviews.size()), {}});
        b.bufferviews.push_back(json::object());
        // push_back may have moved the elements, so the iterator is taken anew.
        at = b.views.end() - 1;
    }
    json a;
    a["bufferView"] = at->view;
    // The offset is the view's length before this accessor's bytes go in, so it is read ahead of
    // the insert.
    if (!at->bytes.empty()) a["byteOffset"] = at->bytes.size();
    a["componentType"] = componenttype;
    a["count"] = count;
    a["type"] = typename_(components);
    const std::uint8_t* from = static_cast<const std::uint8_t*>(data);
    at->bytes.insert(at->bytes.end(), from, from + size);
    b.accessors.push_back(std::move(a));
    return static_cast<int>(b.accessors.size()) - 1;
}

// A float accessor; with `bounds`, its min and max.
int floats(gltfbuild& b, const std::vector<float>& v, int components, bool bounds, int target,
           bool keys)
{
    const std::size_t count = v.size() / static_cast<std::size_t>(components);
    const int a =
        accessor(b, v.data(), v.size() * sizeof(float), target, floating, count, components, keys);
    if (bounds) {
        const std::size_t n = static_cast<std::size_t>(components);
        // Both bounds start from the first element, so `v` must hold at least one. With 2
        // components, {1, 5, 3, 2} gives min {1, 2} and max {3, 5}.
        std::vector<float> lo(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n)), hi = lo;
        for (std::size_t i = 0; i < v.size(); i += n)
            for (std::size_t c = 0; c < n; ++c) {
                lo[c] = std::min(lo[c], v[i + c]);
                hi[c] = std::max(hi[c], v[i + c]);
            }
        b.accessors[static_cast<std::size_t>(a)]["min"] = lo;
        b.accessors[static_cast<std::size_t>(a)]["max"] = hi;
    }
    return a;
}

} // namespace

int addnode(gltfbuild& b, int parent, const std::string& name)
{
    gltfnode n;
    n.name = name;
    // With an identity transform the node's world is its parent's.
    if (parent >= 0) n.world = b.nodes[static_cast<std::size_t>(parent)].world;
    b.nodes.push_back(std::move(n));
    const int index = static_cast<int>(b.nodes.size()) - 1;
    // The parent is looked up again by index because push_back may have moved the nodes.
    if (parent >= 0) b.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    return index;
}

int addfloats(gltfbuild& b, const std::vector<float>& v, int components, bool bounds, int target)
{
    return floats(b, v, components, bounds, target, false);
}

int addkeys(gltfbuild& b, const std::vector<float>& v, int components, bool bounds)
{
    return floats(b, v, components, bounds, 0, true);
}

int addindices(gltfbuild& b, const std::vector<std::uint32_t>& v)
{
    return accessor(b, v.data(), v.size() * sizeof(std::uint32_t), elementarraybuffer, unsignedint,
                    v.size(), 1);
}

int addjoints(gltfbuild& b, const std::vector<std::uint16_t>& v)
{
    return accessor(b, v.data(), v.size() * sizeof(std::uint16_t), arraybuffer, unsignedshort,
                    v.size() / 4, 4);
}

namespace
{

// A view over `bytes`, the buffer's next part.
json viewover(gltfbuild& b, std::vector<std::uint8_t> bytes)
{
    // Padding goes in before a part, not after it: a length of 10 becomes (10 + 3) / 4 * 4 = 12.
    // The length after the last part therefore stays unrounded.
    b.size = (b.size + 3) / 4 * 4;
    json v;
    v["buffer"] = 0;
    if (b.size) v["byteOffset"] = b.size;
    v["byteLength"] = bytes.size();
    b.size += bytes.size();
    b.parts.push_back(std::move(bytes));
    return v;
}

} // namespace

void placeviews(gltfbuild& b)
{
    for (viewdata& d : b.views) {
        json v = viewover(b, std::move(d.bytes));
        if (d.stride) v["byteStride"] = d.stride;
        if (d.target) v["target"] = d.target;
        // Written at the index reserved earlier, so accessors need no change.
        b.bufferviews[static_cast<std::size_t>(d.view)] = std::move(v);
    }
}

int addview(gltfbuild& b, const std::vector<std::uint8_t>& bytes)
{
    b.bufferviews.push_back(viewover(b, bytes));
    return static_cast<int>(b.bufferviews.size()) - 1;
}

} // namespace tavrik::ds
