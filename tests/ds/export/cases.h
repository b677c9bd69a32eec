// The fixture scenes that several export tests use: node transforms with and without shear,
// parents that the stream gives oddly, skins, joint animations played on such scenes, and
// draws that a visibility animation shows and hides.
#pragma once

#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "ds/anim/records.h"
#include "ds/scene/records.h"

struct namedscene {
    std::string name;
    tavrik::ds::scene s;
};

// A rotation stored in 1/4096 steps, segment scale compensation under a parent scaled
// unevenly, a matrix with shear that is not the parent's, parents in a ring, a parent that
// flattens space, a billboard.
std::vector<namedscene> nodecases();
// Skin blends of two nodes, one node with two binds, five influences, a polygon drawn by
// several nodes without blends, vertices in model space among a node's, and a node that the
// stream places again after the draw.
std::vector<namedscene> skincases();

// One material of the materials fixture and what its glTF material is expected to be.
struct materialcase {
    const char* name;
    tavrik::ds::scenematerial mat;
    bool normals = false; // the list gives normals
    bool colours = false; // the list gives two colours
    const char* alphamode = "OPAQUE";
    bool doublesided = false;
    bool unlit = false;
    bool flipped = false;
    bool colour0 = false; // COLOR_0
    glm::vec3 base{1.0f}; // baseColorFactor's colour
    int wraps = TINYGLTF_TEXTURE_WRAP_REPEAT, wrapt = TINYGLTF_TEXTURE_WRAP_REPEAT;
};

// A lit, textured, repeating material with diffuse (0.5, 0.25, 1).
tavrik::ds::scenematerial material(int texture, unsigned lights = 1, int alpha = 31);
// Materials for each alpha mode, faces, lighting and sampler.
std::vector<materialcase> materialcases();
// One triangle for each case, over three 2 x 2 textures: opaque, cutout and translucent.
tavrik::ds::scene materialscene(const std::vector<materialcase>& cases);

// Node tracks for the animation fixtures: a node that the animation does not list, a listed
// one that keeps the model's values, and listed ones whose x translation, rotation (a turn of
// `step` degrees a frame about `axis`), x scale or constant rotation the animation gives.
tavrik::ds::nodetracks still();
tavrik::ds::nodetracks moving();
tavrik::ds::nodetracks translating(const std::vector<float>& x);
tavrik::ds::nodetracks turning(int frames, float step, glm::vec3 axis);
tavrik::ds::nodetracks scalingx(const std::vector<float>& x);
tavrik::ds::nodetracks holding(const glm::mat3& rotation);

// A fixture scene with a joint animation named as its model.
struct animcase {
    std::string name;
    tavrik::ds::scene s;
    tavrik::ds::jointanim anim;
    std::vector<std::string> channels; // "NODE path" of each channel its export is to have
    std::string extra;                 // an extra node that only the frames need; "" when none
};

// A full turn from a rest pose that is not frame 0, segment scale compensation and shear that
// only the frames need, and a skin blend of two nodes with one of them turning.
std::vector<animcase> animcases();

// Three nodes a, b (turned, above a) and c. Draws: a triangle under c after node a's visibility
// command (stored shown); one whose corners lie in a's, b's and c's matrices, and a skin blend
// of a and b, after node b's (stored hidden); a triangle under c after node c's (stored shown,
// driven by no animation).
tavrik::ds::scene visibilityscene();
// 4 frames of nodes a and b: as stored; a hidden and b shown; both shown; both hidden. With
// `nodes` 3, node c is listed too, shown throughout.
tavrik::ds::visibilityanim blinking(const std::string& name, int nodes = 2);
