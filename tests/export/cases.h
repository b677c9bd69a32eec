// The fixture scenes that several export tests use: node transforms with and without shear,
// parents that the stream gives oddly, and skins.
#pragma once

#include <string>
#include <vector>

#include "scene/records.h"

struct namedscene {
    std::string name;
    scene s;
};

// A rotation stored in 1/4096 steps, segment scale compensation under a parent scaled
// unevenly, a matrix with shear that is not the parent's, parents in a ring, a parent that
// flattens space, a billboard.
std::vector<namedscene> nodecases();
// Skin blends of two nodes, one node with two binds, five influences, a polygon drawn by
// several nodes without blends, vertices in model space among a node's.
std::vector<namedscene> skincases();
