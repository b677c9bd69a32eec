// Small scenes for the export tests, built by the scene's own stream runner from a few stream
// and display-list bytes, and checks of an export against the scene it came from.
#pragma once

#include <optional>
#include <vector>

#include "displaylist.h"
#include "ds/scene/records.h"
#include "support/readback.h"

// A node command (0x06 with store and restore variants): node, parent, attributes (bit 0:
// compensates its parent's scale), then the slots; -1: none.
bytes nodecommand(int node, int parent, int attributes = 0, int store = -1, int restore = -1);
// A skin blend (0x09) into `dest` of (slot, node, weight / 256) terms.
bytes blendcommand(int dest, const std::vector<std::array<int, 3>>& terms);
bytes drawcommand(int material, int polygon);
// The parts one after the other.
bytes cat(std::initializer_list<bytes> parts);

// A node at rest: translation, rotation (column-vector form) and scale.
tavrik::ds::scenenode restnode(const std::string& name, glm::vec3 t, glm::mat3 r = glm::mat3(1.0f),
                               glm::vec3 s = glm::vec3(1.0f));
// A turn of `degrees` about the unit `axis`.
glm::mat3 turn(float degrees, glm::vec3 axis);

// A display list of one triangle list, each vertex after its own commands in `before`.
gcommand grestore(int slot);   // 0x14: the current matrix from a stack slot
gcommand gnormal(glm::vec3 n); // 0x21
bytes trianglelist(const std::vector<glm::vec3>& vertices,
                   const std::vector<std::vector<gcommand>>& before = {});

struct modelbytes {
    std::string name = "model";
    std::vector<tavrik::ds::scenenode> nodes;
    int scalingrule = 0;
    float posscale = 1; // what render code 0x0B scales by
    bytes stream;
    std::vector<bytes> lists;
    std::vector<std::array<float, 12>> envelopes; // per node: a 3 x 3 for row vectors, then
                                                  // the translation
    std::vector<tavrik::ds::scenematerial> materials = {tavrik::ds::scenematerial{}};
};

// The model run in its rest pose, as the only model of a scene with `textures`.
tavrik::ds::scene scenewith(const modelbytes& m,
                            std::vector<tavrik::ds::scenetexture> textures = {});

// Every drawn vertex of model `k` in the export is where the scene draws it, within `tolerance`
// relative to the coordinates' size; and the triangles are the scene's.
void expectsamedrawing(const tavrik::ds::scene& s, const tinygltf::Model& g, std::size_t k = 0,
                       double tolerance = 1e-5);
