// The glTF document while it is put together: its nodes, the JSON arrays of its other
// objects, and the binary buffer their accessors point into. Shared by the export's stages.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "export/decompose.h"

using json = nlohmann::ordered_json;

struct gltfnode {
    std::string name; // UTF-8
    trs transform;
    std::vector<int> children;
    int mesh = -1, skin = -1;
    glm::dmat4 world{1.0}; // rest pose in model space: the product of the transforms above it
};

struct gltfbuild {
    float scale = 1.0f; // every position is multiplied by it (node translations included)
    std::vector<gltfnode> nodes;
    json accessors = json::array(), bufferviews = json::array(), meshes = json::array(),
         skins = json::array(), materials = json::array(), textures = json::array(),
         samplers = json::array(), images = json::array();
    std::vector<std::uint8_t> bin;
    std::set<std::string> extensions; // extensionsUsed
};

constexpr int arraybuffer = 34962, elementarraybuffer = 34963; // buffer view targets

// A node below `parent` (-1: none) with the identity transform; gives its index.
int addnode(gltfbuild& b, int parent, const std::string& name);

// A buffer view over a copy of `size` bytes, 4-aligned in the buffer; `target` 0: none.
int addview(gltfbuild& b, const void* data, std::size_t size, int target);
// An accessor over float vectors of `components` each ("SCALAR", "VEC2", ... by count; 16:
// "MAT4"); with `bounds`, its min and max.
int addfloats(gltfbuild& b, const std::vector<float>& v, int components, bool bounds, int target);
// Triangle indices.
int addindices(gltfbuild& b, const std::vector<std::uint32_t>& v);
// Joint indices, four to a vertex.
int addjoints(gltfbuild& b, const std::vector<std::uint16_t>& v);
