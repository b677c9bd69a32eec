// The five kinds of DS animation file, one row each: the magic of the file, the tag of its
// blocks, the stamp of each animation, and the words the programs name them by; shared by the
// kinds of files (files/kinds.cpp) and the animation readers (ds/anim).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavrik::core
{

enum class animkind { joint, pattern, srt, material, visibility };

struct animkindinfo {
    animkind kind;
    const char* magic;   // the file's first four bytes
    const char* tag;     // every block's
    const char* stamp;   // every animation's first four bytes (a NUL among them)
    const char* name;    // the kind in a word, as the records name it
    const char* words;   // the kind in the programs' lines
    const char* listing; // the kind in tavrik-files' listing
    const char* extension;
};

constexpr std::array<animkindinfo, 5> animkinds{{
    {animkind::joint, "BCA0", "JNT0", "J\0AC", "joint", "joint", "joint-anim", ".nsbca"},
    {animkind::pattern, "BTP0", "PAT0", "M\0PT", "pattern", "texture pattern", "pattern-anim",
     ".nsbtp"},
    {animkind::srt, "BTA0", "SRT0", "M\0AT", "srt", "texture transform", "transform-anim",
     ".nsbta"},
    {animkind::material, "BMA0", "MAT0", "M\0AM", "material", "material colour", "colour-anim",
     ".nsbma"},
    {animkind::visibility, "BVA0", "VIS0", "V\0AV", "visibility", "visibility", "visibility-anim",
     ".nsbva"},
}};

constexpr const animkindinfo& infoof(animkind k)
{
    return animkinds[static_cast<std::size_t>(k)];
}

// The row whose magic starts `head`; null when none does.
const animkindinfo* animkindof(std::span<const std::uint8_t> head);

} // namespace tavrik::core
