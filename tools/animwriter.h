// Writes the five kinds of animation file from short descriptions; used by the animation tests
// and the fuzz seeds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ds/import/writejoint.h"
#include "writer.h"

// One part of a node's track record. The node's flags decide its form: inline when constant,
// else its info word and the offset of its samples, which follow the rotation tables.
struct wpart {
    std::vector<std::int32_t> values; // constant: the inline words (translation: the value;
                                      // rotation: its index; scale: scale, inverse); animated:
                                      // the samples as stored, a scale's pairs one after another
    std::uint32_t info = 0;   // animated: first frame | last frame << 16 | fx16 << 29 | step << 30
    std::int64_t offset = -1; // animated: -1 points at the samples written; else stored as given
};

struct wnode {
    std::uint32_t flags = 1; // as stored, the node index in bits 24-31 included
    std::array<wpart, 3> trans;
    wpart rot;
    std::array<wpart, 3> scale;
};

struct wjoint {
    std::uint16_t frames = 0;
    std::vector<wnode> nodes;
    std::vector<std::array<std::uint16_t, 3>> pivots; // compressed rotations: info, A, B
    std::vector<std::array<std::uint16_t, 5>> bases;  // basis rotations: w0 to w4
};

// The basis record of a rotation: the library's, for the fixtures.
using tavrik::ds::basisrecord;

struct wpatkey {
    std::uint16_t frame = 0;
    std::uint8_t tex = 0, pal = 0;
};

struct wpatmat {
    std::string name;
    std::vector<wpatkey> keys;
    std::int32_t keycount = -1; // -1: the number of keys; else stored as given
};

struct wpattern {
    std::uint16_t frames = 0;
    std::vector<std::string> texnames, palnames;
    std::vector<wpatmat> mats;
};

// One of a texture transform's five parts: constant (info bit 29) with `value` inline, or the
// samples (a rotation's as sin, cos, sin, ...) written after the dictionary, `value` their offset.
struct wsrtpart {
    std::uint32_t info = 0; // frame count | fx16 << 28 | constant << 29 | step << 30
    std::uint32_t value = 0;
    std::vector<std::int32_t> samples;
    std::int64_t offset = -1; // animated: -1 points at the samples written; else stored as given
};

struct wsrtmat {
    std::string name;
    std::array<wsrtpart, 5> parts; // scale s, scale t, rotation, translation s, translation t
};

struct wsrt {
    std::uint16_t frames = 0;
    std::uint8_t flags = 0, convention = 0;
    std::vector<wsrtmat> mats;
};

// One of a material animation's five tracks: `word` as stored when constant (bit 29), else its
// bits 0-15 become the offset of the samples (u16 colours, or u8 alphas) written after the
// dictionary, unless `offset` is given.
struct wcolpart {
    std::uint32_t word = 0;
    std::vector<std::uint16_t> samples;
    std::int64_t offset = -1;
};

struct wcolmat {
    std::string name;
    std::array<wcolpart, 5> parts; // diffuse, ambient, specular, emission, alpha
};

struct wmatanim {
    std::uint16_t frames = 0;
    std::vector<wcolmat> mats;
};

// A visibility animation: `shown[f][n]` says whether node n is drawn at frame f (every frame as
// long as the first). `size` is the size field as stored; -1: the size the bits take.
struct wvisibility {
    std::vector<std::vector<bool>> shown;
    std::int32_t size = -1;
};

// The bytes of one animation, from its magic on; its offsets count from its own start.
bytes writejoint(const wjoint& a);
bytes writepattern(const wpattern& a);
bytes writesrt(const wsrt& a);
bytes writematanim(const wmatanim& a);
bytes writevisibility(const wvisibility& a);

struct wanim {
    std::string name;
    bytes data; // from one of the writers above
};

// A whole file: the header with `magic` ("BCA0", "BTP0", "BTA0", "BMA0", "BVA0") and one block
// `tag` ("JNT0", "PAT0", "SRT0", "MAT0", "VIS0") holding the animations.
bytes writeanimfile(const char* magic, const char* tag, const std::vector<wanim>& anims);
