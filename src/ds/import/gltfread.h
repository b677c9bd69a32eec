// A glTF document read with tinygltf, its accessors read with every offset checked against the
// buffer they point into, its images' bytes and its objects' tavrik extras. Used by the glTF
// model reading.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "core/decode.h"
#include "core/result.h"

namespace tavrik::ds
{

// The document of a .glb or .gltf file's bytes; `folder` is where the files a .gltf names
// lie (only relative names are read, from there), and `read`, when given, gets their paths.
// Images are kept as their encoded bytes.
core::result<tinygltf::Model> readgltf(std::span<const std::uint8_t> bytes, bool binary,
                                       const std::string& folder,
                                       std::vector<std::string>* read = nullptr);

// The accessor's elements as floats, `components` each (normalised integers as the glTF
// defines them), sparse values applied; an error when the accessor does not exist, is of
// another shape or does not lie in its buffer.
core::result<std::vector<float>> readfloats(const tinygltf::Model& g, int accessor, int components);
// Indices or joints: unsigned integers, `components` each.
core::result<std::vector<std::uint32_t>> readintegers(const tinygltf::Model& g, int accessor,
                                                      int components);

// The picture of image `index`: PNG through the project's reader, other kinds through
// tinygltf's decoder; RGBA8.
core::result<core::image> readimage(const tinygltf::Model& g, int index);

// The `tavrik` member of an object's extras (its JSON as the file holds it); null when there is
// none or it is not an object.
nlohmann::json tavrikextras(const std::string& extrasjson);

// The member `key` of the extras object `j` when it has that type, else `otherwise` (also when
// `j` is no object): the extras of a file from elsewhere may hold anything.
int extrasint(const nlohmann::json& j, const char* key, int otherwise = -1);
bool extrasflag(const nlohmann::json& j, const char* key, bool otherwise = false);
std::string extrastext(const nlohmann::json& j, const char* key);

} // namespace tavrik::ds
