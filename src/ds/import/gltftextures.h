// The glTF's images as the DS textures of a model file: decoded, made a texture's size where
// asked, named, and encoded in the formats and with the palettes the export's extras give or
// the encoder chooses. Used by the glTF model reading.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "core/result.h"
#include "ds/import/encode.h"

namespace tavrik::ds
{

struct gltftexture {
    int image = -1;                  // the glTF image
    std::string label;               // how the lines name it: "image 3 'NAME'"
    sourceimage source;              // its DS name and picture
    std::string palette;             // the palette's name
    std::optional<texformat> format; // the extras' format; none: the encoder's choice
    std::string resized;             // ", resized from WxH" when it was
};

struct gltftextures {
    std::vector<gltftexture> textures;
    std::map<int, std::size_t> of; // glTF image to its texture
};

// The textures of `images` (glTF image indices), each once. A picture that is no texture size
// is an error, or with `resize` made the nearest one.
core::result<gltftextures> readtextures(const tinygltf::Model& g, const std::vector<int>& images,
                                        bool resize, std::vector<core::diagnostic>& notes);

// The textures encoded, in their order; those the extras give one palette share it. The
// palettes are named as the extras say (each name once), else as their texture.
textureset encodeall(const gltftextures& t, const encodeoptions& o,
                     std::vector<core::diagnostic>& notes);

} // namespace tavrik::ds
