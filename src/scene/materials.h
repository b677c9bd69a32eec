// The textures of the scene: every material that a texture or palette dictionary entry lists
// receives it, decoded once per texture and palette pair. Called by buildscene.
#pragma once

#include <vector>

#include "formats/records.h"
#include "scene/records.h"

// A texture block as its reader gives it: entry i holds texture i and palette i.
struct texturetable {
    std::vector<matinfo> entries;
    int texnum = 0, palnum = 0;
};

// Binds the materials of every model by name; gives the images they index.
std::vector<scenetexture> bindmaterials(std::vector<scenemodel>& models, const texturetable& table);
