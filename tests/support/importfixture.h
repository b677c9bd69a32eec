// Fixtures of the import's tests: DS textures made from random texels, and images to encode;
// used by the tests of the import library and of tavrik-import.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "core/decode.h"
#include "ds/import/records.h"

// A texture of format `f` with random texels over a palette of random colours (for 4x4,
// random modes and palette addresses), and the palette it indexes.
struct randomtexture {
    tavrik::ds::texentry tex;
    std::vector<std::uint16_t> palette;
};
randomtexture makerandom(tavrik::ds::texformat f, int width, int height, bool color0,
                         std::uint32_t seed);

// Something like a photograph, drawn: smooth colour fields, fine noise and hard edges.
tavrik::core::image photolike(int width, int height, std::uint32_t seed);

// A horizontal ramp from one colour to another, every row alike.
tavrik::core::image gradient(int width, int height, tavrik::core::rgba from, tavrik::core::rgba to);
