// Checks of an export's material animations against the DS: at every frame of every name, the
// texture transform's map, the base colour, alpha and emission, and for a texture pattern the
// atlas texels of the texture the frame shows, wrapped as the material wraps it. Used by the
// fixture tests and on the samples' archives.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "ds/scene/animate.h"
#include "ds/scene/records.h"

// An export read back: its JSON and the same through tinygltf (which drops the pointer channels).
struct readexport {
    nlohmann::json doc;
    tinygltf::Model g;
};
std::optional<readexport> readexportof(const std::vector<std::uint8_t>& glb);

// Every material animation of `a` on model `m` of `s`, whose glTF materials start at
// `firstmaterial`: each reaches the export's animation of its name, and shows there at every
// frame what the DS shows. Gives the number of frames checked.
int expectmaterialframes(const tavrik::ds::scene& s, const tavrik::ds::scenemodel& m,
                         const tavrik::ds::modelanims& a, const readexport& e,
                         std::size_t firstmaterial);
