// The joint animation writer: each node's transform at every frame in, a "BCA0" file with its
// "JNT0" block out, laid out as the DS's converter lays it out (track records, the compressed
// and basis rotation tables, the samples). tavrik-import's glTF path calls it.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "ds/import/modelrecords.h"

namespace tavrik::ds
{

// One frame: each node's record (only its transform counts), and per node the basis record of
// its rotation where the compressed form does not take it (none: its record's form).
struct jointframe {
    std::vector<noderecord> nodes;
    std::vector<std::optional<std::array<std::uint16_t, 5>>> basis;
};

// One joint animation from frame 0. `animated[n]` false: node n keeps its rest transform
// (nothing stored for it).
struct jointrecord {
    std::string name;
    std::vector<jointframe> frames;
    std::vector<bool> animated; // per node
};

// The basis record of a rotation from the first two rows of its stored (row-vector) layout
// m00 m01 m02 m10 m11 m12: the top 13 bits of five words the first five, m12 in 1/32768 spread
// over their low 3 bits with its lowest bit standing for its sign.
std::array<std::uint16_t, 5> basisrecord(const std::array<double, 6>& rows);

// One animation's bytes, from its magic on; its offsets count from its own start. Every part
// constant over the frames is stored once, translations and scales as fx16 samples where they
// all fit, rotations once each in the table of their form.
std::vector<std::uint8_t> writejoint(const jointrecord& a);

// The file; an error past the limits its fields hold (255 animations, 65535 frames or nodes,
// offsets past 16 bits in the node table).
core::result<std::vector<std::uint8_t>> writebca0(std::span<const jointrecord> anims);

} // namespace tavrik::ds
