// A patterned material's atlas: every texture it shows at rest and in its texture pattern
// animations, one cell each in a strip, each cell holding the texels around its texture that
// the material's wrap modes give as far as its texture coordinates reach at any frame, so that
// a texture transform picks each frame's texture. Planned by the material animations, drawn by
// makegltf.
#pragma once

#include <array>
#include <vector>

#include "core/decode.h"
#include "ds/export/texturetransform.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

struct atlascell {
    int texture = -1;        // the scene texture; -1: none (the frames that show no texture)
    glm::ivec2 size{1};      // its size in texels
    glm::ivec2 lo{0}, hi{0}; // the texels it holds, from lo up to hi: its own from 0 to size,
                             // and around them the ones that the wrap modes give
    glm::ivec2 at{0};        // the atlas pixel of texel lo
    bool operator==(const atlascell&) const = default;
};

struct atlasplan {
    glm::ivec2 size{0};
    std::vector<atlascell> cells;
    std::array<texwrap, 2> wrap{};   // the material's, in s and t
    std::array<bool, 2> spans{};     // the cells span the atlas along this axis, and the sampler
                                     // wraps it as the material does; else the sampler clamps
    glm::dvec2 restsize{1.0};        // what the export's texture coordinates are normalised by
    glm::dvec2 uvlo{0.0}, uvhi{0.0}; // the box of the material's texture coordinates
    bool cut = false; // a frame reaches past a cell's texels, where it shows other cells
    bool operator==(const atlasplan&) const = default;
};

// The atlas of material `rest` (as the model stores it) over the states it shows at every
// frame, for the box of its texture coordinates. It is of use when it has two cells or more.
atlasplan planatlas(const std::vector<scenetexture>& textures, const scenematerial& rest,
                    const std::vector<texstate>& shown, glm::dvec2 uvlo, glm::dvec2 uvhi);
// Past the size that an atlas may take (8192 texels a side, 2^22 texels in all), even with one
// texel around each texture.
bool toolarge(const atlasplan& a);

// Where state `t` maps the export's texture coordinates in the atlas; `sheared` as transformof.
uvtransform celltransform(const atlasplan& a, const texstate& t, bool& sheared);

// The atlas's texels: each cell's texture, wrapped as the material wraps it, on clear texels.
core::image drawatlas(const atlasplan& a, const std::vector<scenetexture>& textures);

// Translucent when a cell is, else cut out when a cell is, else opaque.
alphakind atlasalpha(const atlasplan& a, const std::vector<scenetexture>& textures);

} // namespace tavrik::ds
