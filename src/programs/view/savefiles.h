// What tavrik-view saves: files under new numbered names, each written whole, and the glTF of
// the model shown; called by the save keys and the panel's save buttons.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/decode.h"
#include "core/result.h"
#include "ds/export/gltf.h"

namespace tavrik::programs
{

// A new file BASE-N.EXT in `folder` holding `bytes`, N the first number from 1 whose name is
// free. It is written whole: into a temporary file in the folder, which then takes the name
// only if nothing has it (a name taken meanwhile moves on to the next N). Its path ("folder/"
// left out for "."); an error saying what could not be written and why.
core::result<std::string> savenew(const std::string& folder, const std::string& base,
                                  const std::string& extension,
                                  std::span<const std::uint8_t> bytes);

// `img` as BASE-N.png in `folder`, as savenew writes it.
core::result<std::string> savepng(const std::string& folder, const std::string& base,
                                  const core::image& img);

// The .glb that tavrik-gltf writes of model `model` of `s` (its index in s.models) at rest, with
// `anims` (those that play on it; null: none), and a line in `warnings` for each texture that
// cannot be encoded and one for what glTF cannot carry of the animations. An error when it
// cannot be made.
core::result<ds::gltfdocument> exportmodel(const ds::scene& s, std::size_t model,
                                           const ds::modelanims* anims,
                                           std::vector<std::string>& warnings);

} // namespace tavrik::programs
