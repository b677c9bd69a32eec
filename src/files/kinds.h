// The kinds of DS file known by their first four bytes, their words in listings and their
// extensions when extracted; used by the walk, the member paths and tavrik-files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/result.h"

namespace tavrik::files
{

struct container;
struct region;

// joint to visibility: the animation kinds, in the order of core::animkinds
enum class kind {
    model,
    textures,
    joint,
    pattern,
    transform,
    colour,
    visibility,
    archive,
    rom,
    other
};

// A kind with its words, and for one that holds other files (a container) its reader.
struct kindinfo {
    kind k = kind::other;
    const char* magic = "";     // the file's first four bytes; "": known by its reader alone
    const char* name = "other"; // in listings
    const char* extension = ""; // when extracted
    // a container's: whether bytes of no known magic are one (rows without a magic), its reader,
    // which the gate (opencontainer.h) calls, and what it is in a line ("an archive")
    core::result<bool> (*recognize)(const region& r) = nullptr;
    core::result<container> (*read)(const region& r) = nullptr;
    const char* noun = "";
};

// Every kind, one row each: the model and texture files, the animation files of
// core::animkinds, the archive, the ROM image.
std::span<const kindinfo> kinds();
// Its row; null for other.
const kindinfo* infoof(kind k);

// The kind of a file from its first bytes; other when they are no known magic.
kind kindof(std::span<const std::uint8_t> head);
// A DS 3D file: model, textures or one of the animations.
bool isds(kind k);
// One of the animations.
bool isanim(kind k);
// The name and extension of its row of kinds(): "model", ".tavrik"; "other" and "" for other.
const char* kindname(kind k);
const char* kindextension(kind k);
// The first model's name in a model file (its model dictionary's first name, up to its first
// NUL), as bytes; "" when the file holds none where the header says.
std::string firstmodelname(std::span<const std::uint8_t> file);

} // namespace tavrik::files
