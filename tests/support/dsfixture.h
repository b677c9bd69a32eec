// Model files for the DS view's tests: quads drawn by one node, each polygon with a material of
// its own, an 8 x 8 texture shared by every material, material words set in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writer.h"

// A quad from (x0, y0) to (x1, y1) at depth z; its first texel row is at the top.
struct quad {
    float x0 = -1, y0 = -1, x1 = 1, y1 = 1, z = 0;
    bool clockwise = false;     // faces away from +Z
    int r = 31, g = 31, b = 31; // its vertex colour, 0..31 each
    bool normal = false;        // a normal towards +Z
    float s1 = 8, t1 = 8;       // texture coordinates of the far corner, in texels
};
bytes quadlist(const quad& q);

struct fixturemodel {
    std::string name = "m";
    std::vector<bytes> lists; // polygon i, drawn with material i
    bool billboard = false;   // the node faces the viewer
    bytes stream;             // when not empty, the render command stream instead
    int nodes = 1;            // "node", then "node1", "node2" and so on, all at rest
};

// The models in one file. Every material draws front faces, opaque and unlit; with `texels`
// (64 direct colours, red lowest, bit 15 opaque: 8 x 8; 128: 16 x 8, and so on) every material
// gets that texture, "t". The textures of `unused` (the same form) follow as "t1", "t2" and so
// on, named by no material.
bytes fixturefile(const std::vector<fixturemodel>& models,
                  const std::vector<std::uint16_t>& texels = {},
                  const std::vector<std::vector<std::uint16_t>>& unused = {});

// Sets the word at `offset` of material `mat` of model `model` (0x04 colours, 0x08 specular
// and emission, 0x0C polygon attributes, 0x14 texture parameters).
void setmaterialword(bytes& file, int model, int mat, std::size_t offset, std::uint32_t value);
constexpr std::uint32_t frontopaque = 0x80 | 31u << 16; // front faces, alpha 31

// 64 texels: the left half `left`, the right half `right`.
std::vector<std::uint16_t> halves(std::uint16_t left, std::uint16_t right);
constexpr std::uint16_t red = 0x801F, blue = 0xFC00, green = 0x83E0, clearred = 0x001F;

// The file the program tests run on: model 'a' with a lit textured quad, a translucent quad in
// front of it and a quad turned away below it; model 'b' with one plain quad. Every key of the
// DS view changes its picture.
bytes programfixture();
// One model 'm' whose stream draws a quad and then stops at an unknown code (0x1F) at byte 8
// of the stream, or, with `nothing`, stops there before drawing anything.
bytes damagedfixture(bool nothing);

// A joint animation that puts node 0 at (f + 1) · (dx, dy, 0) at frame f, so that even its first
// frame differs from the rest pose.
struct slide {
    std::string name = "a";
    int frames = 10;
    float dx = 0.1f, dy = 0;
};
// A joint animation file holding the slides.
bytes slidefile(const std::vector<slide>& anims);
// A material colour animation file: animation `name` of `frames` frames in which material
// `material` is white and its alpha falls from 31 by 2 a frame, to 1 at least.
bytes fadefile(const std::string& name, const std::string& material, int frames);
// The same with material `material` at alpha alphas[f] at frame f.
bytes alphafile(const std::string& name, const std::string& material,
                const std::vector<int>& alphas);
// A joint animation file of two animations: 'a' of 2 frames, which keeps node 0 still, and
// 'broken', whose samples lie past the end of the file.
bytes damagedslidefile();
