// The records that the readers fill and the rest of the program reads, and the tables of one run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr std::size_t namelen = 16; // names are stored in 16 bytes, NUL-padded when shorter
constexpr int slotcount = 31;       // matrix stack slots 0 to 30

struct rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const rgba&) const = default;
};
constexpr rgba transparent{255, 255, 255, 0};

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

// A material of a model, or an entry of a texture table (texture i and palette i).
struct matinfo {
    std::string texname;
    std::uint32_t texoffset = 0; // absolute offset of the texel data
    std::uint32_t texsize = 0;   // in a table entry, 0 once binding has taken the texture
    std::uint16_t format = 0;    // 0: no texture; 1..7 texel formats
    std::uint16_t color0 = 0;    // 1: palette colour 0 is transparent
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> texdata; // texsize raw texel bytes
    std::vector<std::uint8_t> spdata;  // format 5 only: texsize / 2 bytes of block index words

    std::string palname;
    std::uint32_t paloffset = 0; // absolute offset of the palette colours
    std::uint32_t palsize = 0;   // bytes in the file; in a table entry, 0 once bound
    std::vector<rgba> paldata;   // palsize / 2 colours

    std::uint16_t repeat = 0; // repeat/flip byte of a material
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
