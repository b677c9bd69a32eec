// The lines the DS programs print about a scene: a warning, a damaged model, why a file has
// nothing to draw, and what went wrong in building it as diagnostics. Used by tavrik-scene,
// tavrik-view, tavrik-render --ds and tavrik-gltf.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/diagnostic.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// The warning's line, names as the file holds them; one that leaves the textures out ends with
// what the program does without them: "its texture block is damaged: exported without textures"
// for `shown` "exported".
std::string warningline(const scenewarning& w, const char* shown);
// "model 0 'name': damaged at byte 0x120: what"; empty when the model is whole.
std::string damageline(const scenemodel& m);
// Empty when some model draws a triangle; else one line saying why none does.
std::string nothingtodraw(const scene& s);
// The damage of model `m` of the file at `path`, a warning at its offset: the model is built as
// far as the damage. None when it is whole.
std::optional<core::diagnostic> damagenote(const scenemodel& m, const std::string& path);
// What building `s` from the file at `path` met: its warnings (as warningline gives them with
// `shown`), then an error for each model that could not be read, then each damaged model's
// warning (at the byte where the damage is). With `only` 0 or more, of the models only model
// `only` is spoken of.
std::vector<core::diagnostic> notes(const scene& s, const std::string& path, const char* shown,
                                    int only = -1);

} // namespace tavrik::ds
