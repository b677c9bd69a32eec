// Writes "BMD0" and "BTX0" files from a short description; used by the tests and makeexample.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using bytes = std::vector<std::uint8_t>;

struct wobject {
    std::string name;
    std::uint32_t flags = 1;             // bit 0 set: no translation; (flags & 0x0A) == 8: pivot
    std::array<std::int32_t, 3> trans{}; // 12 fraction bits, written when flag bit 0 is clear
    std::int16_t pa = 0, pb = 0;         // 12 fraction bits, written with a pivot
    bytes raw;                           // when not empty, the object's data instead of the fields
};

struct wmaterial {
    std::string name;
    std::uint8_t repeat = 0;
};

// A texture or palette name of a model and the material that receives it.
struct wnameref {
    std::string name;
    std::uint8_t matid = 0;
};

struct wpolygon {
    std::string name;
    bytes list; // the display list
};

struct wmodel {
    std::string name;
    std::vector<wobject> objs;
    std::vector<wmaterial> mats;
    std::vector<wnameref> texrefs, palrefs;
    std::vector<wpolygon> polys;
    bytes code; // the render command stream
};

struct wtexture {
    std::string name;
    int format = 0; // 0..7
    int wcode = 0;  // width 8 << wcode
    int hcode = 0;  // height 8 << hcode
    bool color0 = false;
    bytes texels; // zeros when empty
    bytes index;  // format 5: the block index data; zeros when empty
};

struct wpalette {
    std::string name;
    std::vector<std::uint16_t> colours; // 15-bit colours, red lowest
    int sharewith = -1;                 // >= 0: starts where that palette does and has no data
};

struct wtex0 {
    std::vector<wtexture> textures;
    std::vector<wpalette> palettes;
    std::vector<int> palorder; // order of the palettes' data in the block; empty: dictionary order
};

bytes writemdl0(const std::vector<wmodel>& models);
bytes writetex0(const wtex0& tex);
bytes writebmd0(const std::vector<bytes>& blocks);
bytes writebtx0(const bytes& tex0);
// Texel bytes of a texture of this format and size.
std::size_t texelsize(int format, int wcode, int hcode);
bool writefile(const std::string& path, const bytes& data);

// Appends v, low byte first, as the files hold their words.
void put32(bytes& out, std::uint32_t v);
// Writes v over the four bytes at `at`, low byte first.
void set32(bytes& out, std::size_t at, std::uint32_t v);
// The words, low byte first.
bytes wordbytes(std::initializer_list<std::uint32_t> words);
