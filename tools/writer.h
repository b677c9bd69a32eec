// Writes "BMD0" and "BTX0" files from a short description; used by the tests and makeexample.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using bytes = std::vector<std::uint8_t>;

constexpr std::int32_t fxone = 4096; // 1.0 with 12 fraction bits, as the files store it

// A node. tavrik reads the flag word's bits 0, 1, 3 and 4-11, the translation and the pivot
// values; with dsfields the node also carries the fields that the DS reads.
struct wobject {
    std::string name;
    std::uint32_t flags = 1;             // bit 0 no translation, 1 no rotation, 2 no scale,
                                         // 3 pivot rotation; 4-7 pivot index, 8-11 negations
    std::array<std::int32_t, 3> trans{}; // 12 fraction bits, written when flag bit 0 is clear
    std::int16_t pa = 0, pb = 0;         // 12 fraction bits, written with a pivot
    bytes raw{};                         // when not empty, the object's data instead of the fields
    // true: the flag word's high half is rot[0], rot[1..8] follow when flag bits 1 and 3 are
    // clear, and the scale with its inverses unless flag bit 2; false: the flag word is
    // `flags` whole and none of these are written
    bool dsfields = false;
    // m00 m01 m02 m10 m11 m12 m20 m21 m22, laid out for row vectors; 12 fraction bits
    std::array<std::int16_t, 9> rot = {fxone, 0, 0, 0, fxone, 0, 0, 0, fxone};
    // 12 fraction bits; the inverses written after it are 4096 * 4096 / scale, rounded
    std::array<std::int32_t, 3> scale = {fxone, fxone, fxone};
};

// A material record. tavrik reads only the repeat byte (bits 16-23 of the texture parameters).
struct wmaterial {
    std::string name;
    std::uint8_t repeat = 0;             // bits 0-1 repeat in s, t; bits 2-3 flip in s, t
    std::uint32_t diffamb = 0x42107FFF;  // bits 0-14 diffuse (white), bit 15 diffuse is the
                                         // vertex colour, bits 16-30 ambient (grey)
    std::uint32_t specemi = 0;           // bits 0-14 specular, bit 15 shininess table,
                                         // bits 16-30 emission
    std::uint32_t polyattr = 0x001F0080; // bits 0-3 lights, 4-5 mode, 6 back faces, 7 front
                                         // faces, 16-20 alpha, 24-29 polygon id
    std::uint32_t texparam = 0;          // texture parameters but bits 16-23 (`repeat`);
                                         // bits 30-31 where texture coordinates come from
    std::uint16_t palbase = 0;
    std::uint16_t flags = 0;             // bit 0 texture matrix, 1 its scale is one, 2 its
                                         // rotation is zero, 3 its translation is zero,
                                         // 13 an effect matrix follows
    std::uint16_t width = 0, height = 0; // the texture's size in texels
    std::array<std::int32_t, 2> mag = {fxone, fxone}; // width and height magnification
    // After the fields above: with flag bit 0 the texture matrix's scale unless bit 1, its
    // rotation unless bit 2, its translation unless bit 3; then with bit 13 the effect matrix.
    // All with 12 fraction bits.
    std::array<std::int32_t, 2> texscale = {fxone, fxone}; // s, t
    std::array<std::int16_t, 2> texrot = {0, fxone};       // sin, cos
    std::array<std::int32_t, 2> textrans{};                // s, t
    std::array<std::int32_t, 16> effect = {
        fxone, 0, 0, 0, 0, fxone, 0, 0, 0, 0, fxone, 0, 0, 0, 0, fxone}; // 4 x 4, in file order
};

// A texture or palette name of a model and the materials that receive it.
struct wnameref {
    std::string name;
    std::uint8_t matid = 0;           // the list's first material, the one tavrik gives the name to
    std::vector<std::uint8_t> more{}; // the list's further materials, in order
};

struct wpolygon {
    std::string name;
    bytes list; // the display list
};

// The model header's record of the geometry, as the fixture's author gives it.
struct wstats {
    std::uint16_t vertices = 0;
    std::uint16_t polygons = 0; // triangles + quads
    std::uint16_t triangles = 0;
    std::uint16_t quads = 0;
};

// One node's envelope record, for skinned models; 12 fraction bits throughout.
struct wenvelope {
    // a 3 x 3 laid out for row vectors, then the translation x, y, z
    std::array<std::int32_t, 12> pos = {fxone, 0, 0, 0, fxone, 0, 0, 0, fxone, 0, 0, 0};
    std::array<std::int32_t, 9> normal = {fxone, 0, 0, 0, fxone, 0, 0, 0, fxone}; // for normals
};

struct wmodel {
    std::string name;
    std::vector<wobject> objs;
    std::vector<wmaterial> mats;
    std::vector<wnameref> texrefs, palrefs;
    std::vector<wpolygon> polys;
    bytes code; // the render command stream
    // Header fields that tavrik does not read. Each scale is followed in the header by its
    // inverse, 4096 * 4096 / scale rounded.
    std::uint8_t scalerule = 0;        // 0 plain, 1 segment scale compensation
    std::int32_t posscale = fxone;     // position scale, 12 fraction bits
    wstats stats;                      // the geometry's counts
    std::array<std::int16_t, 6> box{}; // x, y, z, width, height, depth in box scale units,
                                       // 12 fraction bits
    std::int32_t boxscale = fxone;     // 12 fraction bits
    std::vector<wenvelope> envelopes;  // empty: none; else one per node, after the polygons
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

// Appends v, low byte first, as the files hold their words; put8 and put16 the low byte or
// two of it.
void put8(bytes& out, std::uint32_t v);
void put16(bytes& out, std::uint32_t v);
void put32(bytes& out, std::uint32_t v);
// Writes the low two bytes of v over the two bytes at `at`, low byte first.
void set16(bytes& out, std::size_t at, std::uint32_t v);
// A name in its 16 bytes, NUL-padded.
void putname(bytes& out, const std::string& name);
// The names of the items, in order, for a dictionary.
template <class T> std::vector<std::string> namesof(const std::vector<T>& items)
{
    std::vector<std::string> names;
    for (const T& item : items)
        names.push_back(item.name);
    return names;
}
// Writes v over the four bytes at `at`, low byte first.
void set32(bytes& out, std::size_t at, std::uint32_t v);
// The words, low byte first.
bytes wordbytes(std::initializer_list<std::uint32_t> words);
