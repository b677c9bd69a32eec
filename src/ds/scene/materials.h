// The textures of the scene: every material that a texture or palette dictionary entry lists
// receives it, decoded once per texture and palette pair. Called by buildscene.
#pragma once

#include <vector>

#include "core/records.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// The index in `images` of texture `texname` with palette `palname` from `table`, decoded and
// added when no earlier material needed it; -1 when the table has no such texture. A texture
// shows without palette when its format takes none or the palette is missing.
int imagefor(std::vector<scenetexture>& images, const core::texturetable& table,
             const std::string& texname, const std::string& palname);

// Binds the materials of every model by name; gives the images they index.
std::vector<scenetexture> bindmaterials(std::vector<scenemodel>& models,
                                        const core::texturetable& table);

} // namespace tavrik::ds
