// The classic reading's records: what its readers fill and the rest of the program reads, and the
// tables of one run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"

namespace tavrik::classic
{

using core::matinfo;

struct objinfo {
    int hastrans = 0;
    std::array<float, 3> trans{}; // x, y, z; zeros when the object has none
    int haspivot = 0;
    int pivot = 0; // 0..15, meaningful with haspivot
    int neg = 0;   // 0..15, meaningful with haspivot
    float pa = 0, pb = 0;
    int storeslot = 0;   // -1: none; 0 until a node command names the object
    int restoreslot = 0; // -1: none; 0 until a node command names the object
    int parent = 0;
    std::string name;
};

struct polyinfo {
    std::string name;
    std::uint32_t offset = 0;       // absolute offset of the display list
    std::vector<std::uint8_t> data; // the display list as stored in the file
    int matid = -1;                 // -1: no material; else below the model's material count
    int slot = -1;                  // -1: no matrix slot; else 0..30
};

struct modelinfo {
    std::string name;
    std::uint32_t offset = 0; // absolute offset of the model header
    std::vector<polyinfo> polys;
    std::vector<matinfo> mats;
    std::vector<objinfo> objs;
};

// Everything a run reads from the model file and its companion texture file.
struct tables {
    std::vector<modelinfo> models;
    std::optional<std::vector<matinfo>> textures; // none: no texture table was read
    int texnum = 0;
    int palnum = 0;
    int texcount = 0; // the larger of texnum and palnum, set by binding
};

} // namespace tavrik::classic
