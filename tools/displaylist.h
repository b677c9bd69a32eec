// Builds display lists of geometry commands in the packed form; used by tests and makeexample.
#pragma once

#include <cstdint>
#include <vector>

#include "writer.h"

struct gcommand {
    std::uint8_t code = 0;
    std::vector<std::uint32_t> params;
};

// Four codes to a packed word, each word followed by its commands' parameters.
bytes packcommands(const std::vector<gcommand>& commands);

gcommand gbegin(std::uint32_t primitive); // 0 triangles, 1 quads, 2 triangle strip, 3 quad strip
gcommand gend();
gcommand gcolour(int r, int g, int b);       // 5-bit components
gcommand gtexcoord(float s, float t);        // in texels
gcommand gnormal(float x, float y, float z); // 10-bit components, 9 fraction bits
gcommand gvertex(float x, float y, float z); // 16-bit vertex, 12 fraction bits
// The two-coordinate vertices, 12 fraction bits; the third coordinate stays as it was.
gcommand gvertexxy(float x, float y);
gcommand gvertexxz(float x, float z);
gcommand gvertexyz(float y, float z);
