// The kinds of DS file known by their first four bytes, their words in listings and their
// extensions when extracted; used by the walk, the member paths and tavrik-files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavrik::files
{

enum class kind { model, textures, joint, pattern, transform, colour, visibility, archive, other };

// The kind of a file from its first bytes; other when they are no known magic.
kind kindof(std::span<const std::uint8_t> head);
// A DS 3D file: model, textures or one of the animations.
bool isds(kind k);
// "model", "textures", "joint-anim", "pattern-anim", "transform-anim", "colour-anim",
// "visibility-anim", "archive", "other"
const char* kindname(kind k);
// ".tavrik", ".nsbtx", ".nsbca", ".nsbtp", ".nsbta", ".nsbma", ".nsbva", ".narc"; "" for other
const char* kindextension(kind k);
// The first model's name in a model file (its model dictionary's first name, up to its first
// NUL), as bytes; "" when the file holds none where the header says.
std::string firstmodelname(std::span<const std::uint8_t> file);

} // namespace tavrik::files
