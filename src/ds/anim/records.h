// The records of an animation file: every animation with its tracks decoded to plain values.
// Filled by readanimfile, read by the evaluation and the scene.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/animkinds.h"

namespace tavrik::ds
{

// The kinds, with their magics, tags and words: core/animkinds.h.
using core::animkind;

// The values of one animated quantity. A constant track holds one sample for every frame.
// Otherwise sample k belongs to frame first + k * step; frames before the first sample show it,
// frames from the last sample on show the last.
template <class T> struct track {
    std::vector<T> samples; // never empty in a record that the reader returns
    bool constant = true;
    int first = 0;          // frame of the first sample
    int last = 0;           // the samples cover frames first to last - 1
    int step = 1;           // 1, 2 or 4 frames from one sample to the next
    std::size_t offset = 0; // absolute offset of the samples in the file; 0 when constant
    std::size_t stored = 0; // bytes the samples take there; 0 when constant
};

// Where a part of a node's transform comes from at every frame.
enum class partfrom {
    track,    // the part's tracks
    identity, // zero translation, no rotation, scale one
    model,    // the node keeps the model's own value
};

struct scalesample {
    float scale = 1;
    float inverse = 1; // as stored beside the scale, not computed
};

// The tracks of one node of a joint animation.
struct nodetracks {
    std::uint32_t flags = 1; // as stored; bit 0: the node is not animated
    int node = 0;            // flags bits 24-31, the node the converter meant
    partfrom transfrom = partfrom::model;
    partfrom rotfrom = partfrom::model;
    partfrom scalefrom = partfrom::model;
    std::array<track<float>, 3> trans;       // x, y, z, with transfrom == track
    track<glm::mat3> rot;                    // column-vector form, with rotfrom == track
    std::array<track<scalesample>, 3> scale; // x, y, z, with scalefrom == track
};

struct jointanim {
    std::string name;              // dictionary name, usually the animated model's
    std::size_t offset = 0;        // absolute offset of the animation in the file
    int framecount = 0;            // 0..65535
    std::vector<nodetracks> nodes; // nodes[i] animates the model's node i
};

// From `frame` on, the material shows this texture and palette.
struct patternkey {
    int frame = 0;
    int texindex = 0;  // into the animation's texture names
    int palindex = -1; // into its palette names; -1: the animation has no palette names
};

struct patterntracks {
    std::string material;
    std::uint16_t flag = 0;       // the entry's u16 flag, unused here
    float keyratio = 0;           // key count / frame count as stored (fx16)
    std::vector<patternkey> keys; // may be empty: the material keeps what it shows
};

struct patternanim {
    std::string name;
    std::size_t offset = 0;
    int framecount = 0;
    std::vector<std::string> texnames;
    std::vector<std::string> palnames;
    std::vector<patterntracks> materials;
};

struct texrotation {
    float sin = 0;
    float cos = 1;
};

struct srttracks {
    std::string material;
    track<float> scales, scalet;
    track<texrotation> rotation;
    track<float> transs, transt;
};

struct srtanim {
    std::string name;
    std::size_t offset = 0;
    int framecount = 0;
    std::uint8_t flags = 0;      // the header's flag byte, unused here
    std::uint8_t convention = 0; // texture matrix convention, as in the model header
    std::vector<srttracks> materials;
};

struct colourtracks {
    std::string material;
    track<glm::vec3> diffuse, ambient, specular, emission; // red, green, blue in 0..1
    track<int> alpha; // as stored: 0..31 in real files; evaluation clamps to 31
};

struct materialanim {
    std::string name;
    std::size_t offset = 0;
    int framecount = 0;
    std::vector<colourtracks> materials;
};

// One bit per frame and node, frame-major: bit f * nodecount + n (bit 0 the lowest of the first
// word) is set when node n is drawn at frame f.
struct visibilityanim {
    std::string name;
    std::size_t offset = 0;
    int framecount = 0;              // 0..65535
    int nodecount = 0;               // 0..65535; node n is the model's node n
    std::vector<std::uint32_t> bits; // ceil(framecount * nodecount / 32) words
};

// An animation that was left out because its data is damaged; the good ones of the file stay.
struct animwarning {
    std::string name;       // its dictionary name
    std::size_t offset = 0; // absolute offset of the animation in the file
    std::string what;       // why, in a few words
};

// A whole animation file. Only the list of the file's kind is filled.
struct animfile {
    std::string path; // where it was read from, when it came from a file
    animkind kind = animkind::joint;
    std::vector<jointanim> joints;
    std::vector<patternanim> patterns;
    std::vector<srtanim> srts;
    std::vector<materialanim> materials;
    std::vector<visibilityanim> visibilities;
    std::vector<animwarning> skipped; // in file order
};

// Calls `fn` on each list of animations of `f`, whatever its kind.
template <class File, class Fn> void eachlist(File& f, Fn&& fn)
{
    fn(f.joints);
    fn(f.patterns);
    fn(f.srts);
    fn(f.materials);
    fn(f.visibilities);
}

} // namespace tavrik::ds
