// PNG pictures read back as 8-bit RGBA (libpng's simplified interface), for the tests that
// check what tavrik-render, tavrik-textures and the viewer's window show.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "classic/records.h"

struct picture {
    int width = 0, height = 0;
    std::vector<tavrik::core::rgba> pixels; // row by row, top row first
    tavrik::core::rgba at(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};
// None when the file is missing or not a PNG.
std::optional<picture> readpicture(const std::string& path);
// The same for a PNG held in memory.
std::optional<picture> readpicturebytes(const std::string& png);
