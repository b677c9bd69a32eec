// The glTF 2.0 export of a scene: every model (or one) as a glTF scene with its nodes,
// meshes, skin, materials, PNG textures, and its animations of every kind. Used by tavrik-gltf,
// its tests, the fuzz target and the benchmark; knows nothing of OpenGL or the command stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/writewhole.h"
#include "ds/scene/animate.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

struct gltfoptions {
    int model = -1;     // -1: every model; else only the model of that index in the file
    float scale = 1.0f; // multiplies every position
    // materials at alpha 0: blended at alpha 0, so that they show nothing, or with `wire` their
    // polygons' edges as lines, opaque (unless an animation fills them: see planmaterials)
    alphazero alpha0 = alphazero::hidden;
};

// .glb holds its buffer and images; .gltf has them as files beside it.
enum class gltfform { binary, separate };

struct gltffile {
    std::string name; // beside the .gltf file
    std::vector<std::uint8_t> bytes;
};

struct gltfdocument {
    std::string json;
    // for a .glb file: its buffer (with the images) in parts, each starting at a multiple of 4
    std::vector<std::vector<std::uint8_t>> buffer;
    std::vector<gltffile> files; // for a .gltf file: the buffer and the images
    int models = 0, meshes = 0, textures = 0, animations = 0; // textures: the images
    // what glTF cannot carry of the animations, one entry per model that loses some:
    // "model 0 'NAME': the ambient colour of material 'a', ..."
    std::vector<std::string> leftout;
};

using pngset = std::vector<std::vector<std::uint8_t>>; // one PNG per scene texture; empty: none

// The PNGs of the textures that the chosen models' materials use. A texture that cannot be
// encoded stays empty (its materials are written untextured) and adds a line to `warnings`.
pngset encodetextures(const scene& s, const gltfoptions& o, std::vector<std::string>& warnings);

// The document; `base` names the files beside a .gltf file (BASE.bin, BASE_K_NAME.png).
// `anims` holds what bindanims gave for each model of the scene (or nothing): the animations of
// each name make one glTF animation (joint animations one each, with the visibility and material
// animations of their name; the others one per name). Material animations drive the materials
// through KHR_animation_pointer; a patterned material shows an atlas of its textures, whose PNG
// is encoded here.
// An error when the chosen model is not in the scene.
core::result<gltfdocument> makegltf(const scene& s, const pngset& pngs, const gltfoptions& o,
                                    gltfform form, const std::string& base,
                                    const std::vector<modelanims>& anims = {});

// The warning line of what glTF cannot carry of the document's animations; "" when it carries
// them all.
std::string leftoutline(const gltfdocument& d);

// A binary document's .glb file.
std::vector<std::uint8_t> glbbytes(const gltfdocument& d);

// Writes the document to `where` whole (its files beside it, before it), never over one of
// `inputs`; an error, "cannot write PATH: WHY", when it cannot.
core::result<void> writegltf(const gltfdocument& d, const core::outpath& where, gltfform form,
                             const core::inputfiles* inputs = nullptr);
core::result<void> writegltf(const gltfdocument& d, const std::string& path, gltfform form);

} // namespace tavrik::ds
