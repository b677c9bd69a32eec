// tavrik-scene --json: what its lines say, as one JSON document for scripts.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ds/anim/animfiles.h"
#include "ds/scene/records.h"

namespace tavrik::programs
{

// {"models": [...], "animations": [...]}: every model of `s` as printmodel prints it (with
// `vertices`, its drawn vertices too; "texturesfrom", the file its textures come from or null),
// and the animations of `files` as printanims lists them (matched by fit too with `byfit`).
// Names are UTF-8, the file's bytes above 0x7F read as Latin-1, as the glTF export writes them.
nlohmann::ordered_json scenejson(const ds::scene& s, const std::vector<ds::animfile>& files,
                                 bool vertices, const std::string& texturesfrom, bool byfit);
// Prints `doc` on one line, its bytes printable.
void printjson(std::FILE* out, const nlohmann::ordered_json& doc);

} // namespace tavrik::programs
