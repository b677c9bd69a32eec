// glTF documents built in the import's tests: a tinygltf model grown a buffer, accessor, mesh,
// node and material at a time, and its .glb bytes as tinygltf writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <tiny_gltf.h>

#include "core/decode.h"

struct gltfmaker {
    tinygltf::Model g;

    gltfmaker();
    // An accessor over floats of `components` each (1: SCALAR ... 16: MAT4); gives its index.
    int floats(const std::vector<float>& v, int components);
    int indices(const std::vector<std::uint32_t>& v);
    int joints(const std::vector<std::uint16_t>& v); // four to a vertex
    // A node below `parent` (-1: a top node of scene 0); gives its index.
    int node(const std::string& name, int parent = -1, glm::vec3 translation = glm::vec3(0.0f));
    // A mesh of one triangle primitive on `node`: positions, the triangles' indices, and
    // optionally normals, texture coordinates and colours; gives the primitive for more
    // attributes.
    tinygltf::Primitive& mesh(int node, const std::vector<glm::vec3>& positions,
                              const std::vector<std::uint32_t>& triangles, int material = -1);
    // A material; with `image`, its base colour texture in a sampler of these wrap modes.
    int material(const std::string& name, bool unlit, int image = -1, int wraps = 10497,
                 int wrapt = 10497);
    // A PNG image of `img`.
    int image(const std::string& name, const tavrik::core::image& img);

    std::vector<std::uint8_t> glb() const;
};

// A flat quad of two triangles from (x0, y0) to (x1, y1) at z 0, counter-clockwise from +Z.
std::vector<glm::vec3> quadcorners(float x0, float y0, float x1, float y1);
inline const std::vector<std::uint32_t> quadtriangles{0, 1, 2, 0, 2, 3};
