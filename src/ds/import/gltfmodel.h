// One glTF scene's nodes and geometry as a DS model: its materials, the position scale chosen
// for its size, its polygons in the DS's fixed point and their draws. Called by importgltf.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "core/result.h"
#include "ds/import/gltfgeometry.h"
#include "ds/import/gltfnodes.h"
#include "ds/import/modelrecords.h"

namespace tavrik::ds
{

// What a material with a glTF image's texture names and the size its coordinates count in.
struct imagebinding {
    std::string texname, palname;
    int width = 0, height = 0;
};

// The model; an error where a coordinate passes what the DS holds at every position scale, or
// a texture coordinate the 16 bits of 1/16 texel. The position scale is the extras' where every
// coordinate fits at it, else the smallest power of two (1/4096 to 4096) where they all do.
core::result<modelrecord> buildmodel(const tinygltf::Model& g, const scenenodes& s,
                                     const pendinggeometry& geo,
                                     const std::map<int, imagebinding>& images,
                                     std::vector<core::diagnostic>& notes);

} // namespace tavrik::ds
