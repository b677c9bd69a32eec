// The glTF document while it is put together: its nodes, the JSON arrays of its other
// objects, and the binary buffer their accessors point into. Shared by the export's stages.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ds/export/decompose.h"

namespace tavrik::ds
{

using json = nlohmann::json;

struct gltfnode {
    std::string name; // UTF-8
    trs transform;
    std::vector<int> children;
    int mesh = -1, skin = -1;
    glm::dmat4 world{1.0}; // rest pose in model space: the product of the transforms above it
    json extras;           // what the node stands for (extras.h); null: nothing
};

// The bytes of one buffer view while they grow: the accessors of one kind, one after another.
struct viewdata {
    int target = 0;        // 0: none
    int stride = 0;        // the byteStride of vertex attributes; 0: none
    int componenttype = 0; // of its accessors
    bool keys = false;     // animation keys, which the validator wants in views of their own
    int view = -1;         // its index among the buffer views
    std::vector<std::uint8_t> bytes;
};

struct gltfbuild {
    float scale = 1.0f; // every position is multiplied by it (node translations included)
    std::vector<gltfnode> nodes;
    json accessors = json::array(), bufferviews = json::array(), meshes = json::array(),
         skins = json::array(), materials = json::array(), textures = json::array(),
         samplers = json::array(), images = json::array(), animations = json::array();
    std::vector<viewdata> views;
    std::vector<std::vector<std::uint8_t>> parts; // the buffer, each part 4-aligned in it
    std::size_t size = 0;                         // the buffer's length so far
    std::set<std::string> extensions;             // extensionsUsed
};

constexpr int arraybuffer = 34962, elementarraybuffer = 34963; // buffer view targets

// A node below `parent` (-1: none) with the identity transform; gives its index.
int addnode(gltfbuild& b, int parent, const std::string& name);

// An accessor over float vectors of `components` each ("SCALAR", "VEC2", ... by count; 16:
// "MAT4"); with `bounds`, its min and max. `target` 0: none.
int addfloats(gltfbuild& b, const std::vector<float>& v, int components, bool bounds, int target);
// Animation times or values, in views apart from the other accessors.
int addkeys(gltfbuild& b, const std::vector<float>& v, int components, bool bounds);
// Triangle or line indices.
int addindices(gltfbuild& b, const std::vector<std::uint32_t>& v);
// Joint indices, four to a vertex.
int addjoints(gltfbuild& b, const std::vector<std::uint16_t>& v);

// Lays the accessors' views out in the buffer, each 4-aligned, moving their bytes there.
void placeviews(gltfbuild& b);
// A view of its own over a copy of `bytes` after those; gives its index.
int addview(gltfbuild& b, const std::vector<std::uint8_t>& bytes);

} // namespace tavrik::ds
