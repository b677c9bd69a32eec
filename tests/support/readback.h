// Exports read back with tinygltf's loader, and what the tests measure of them: triangles,
// rest-pose positions in world space with the skins applied, node worlds.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "ds/export/gltf.h"
#include "ds/scene/records.h"

// The .glb bytes of a document read back; none with a test failure added when the loader
// refuses them.
std::optional<tinygltf::Model> readglb(const std::vector<std::uint8_t>& glb);
// A .gltf or .glb file read back.
std::optional<tinygltf::Model> readgltffile(const std::string& path);

// The scene's whole export as .glb, read back.
std::optional<tinygltf::Model> exportandread(const tavrik::ds::scene& s,
                                             const tavrik::ds::gltfoptions& o = {});

// Every element of an accessor, its components as doubles.
std::vector<double> accessorvalues(const tinygltf::Model& g, int accessor);

// Sets the transforms of the nodes that animation `animation` drives to its values at `time`
// (seconds), interpolated as its samplers say.
void poseat(tinygltf::Model& g, int animation, double time);

// The JSON chunk of a .glb.
std::string glbjson(const std::vector<std::uint8_t>& glb);

// A KHR_animation_pointer channel of an export, on STEP keys.
struct pointerchannel {
    std::string pointer;
    std::vector<double> times, values;
};
// The pointer channels of animation `animation` of the export `doc` (its JSON); `g` is the same
// export through tinygltf, which keeps their samplers and accessors but drops the channels.
std::vector<pointerchannel> pointerchannels(const nlohmann::json& doc, const tinygltf::Model& g,
                                            int animation);
// Sets what the channels give their targets at `time` (seconds) in `doc`, the export's JSON or
// the part of it that they point into ({"materials": ...}).
void pointersat(nlohmann::json& doc, const std::vector<pointerchannel>& channels, double time);

// Each node's world matrix within the scene that holds it (identity for nodes in none).
std::vector<glm::dmat4> nodeworlds(const tinygltf::Model& g);

struct drawn {
    int triangles = 0;
    std::vector<glm::dvec3> positions;            // world space at rest, skins applied
    std::vector<std::array<glm::dvec3, 3>> faces; // each triangle's corners, the same way
};
// What the meshes of glTF scene `scene` draw.
drawn drawnof(const tinygltf::Model& g, int scene);

// The box of `positions`, or none when there are none.
std::optional<tavrik::ds::extents> boxof(const std::vector<glm::dvec3>& positions);

// The index of the node named `name`; -1 when there is none.
int nodenamed(const tinygltf::Model& g, const std::string& name);
