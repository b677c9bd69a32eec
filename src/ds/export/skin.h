// The skin of a model's export: a vertex moved by nodes n_i with binds B_i (position = sum of
// w_i · world(n_i) · B_i · local) gets joints j_i with inverse bind matrices inverse(world of
// j_i's glTF node) · world(n_i) · B_i, and POSITION = local, so that glTF's skinning gives the
// DS position at rest and in every pose. Called by addmeshes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "ds/export/build.h"
#include "ds/export/nodes.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

constexpr std::size_t maxinfluences = 4; // JOINTS_0 and WEIGHTS_0

struct joint {
    int node = -1;                    // the scene node; -1: model space
    glm::mat4 bind{1.0f};             // as the scene gives it: the joint's key with `node`
    int gltfnode = -1;                // its glTF node
    glm::dmat4 skin{1.0};             // world(node) · bind, what moves its vertices at rest
    glm::dmat4 inverse{1.0};          // the inverse bind matrix
    bool usable = false;              // its inverse bind matrix is finite in float
    std::optional<glm::dmat4> unbind; // the inverse of `bind`
};

// The skin's joints: one per node and bind, a node's further binds on extra nodes below it.
struct skinbuild {
    gltfbuild& b;
    const scenemodel& m;
    const nodemap& map;
    std::vector<joint> joints;
    int origin = -1; // the glTF node of model space

    int find(int node, const glm::mat4& bind) const;
    // -1 when the skin is full
    int add(int node, const glm::mat4& bind);
    // The joint for vertices of a single node, and the bind its POSITION is taken through:
    // a bind the node already has in a blend where one is invertible, else its inverse world.
    int single(int node, glm::dmat4& unbind);
};

// How every vertex of one source is skinned: at most four joints with normalised weights,
// the matrix that takes its local position to POSITION, and the rest-pose skin matrix that its
// normals are taken back through. Not `ok` when they cannot move it (no weight, or a joint
// that does not fit in float).
struct weighting {
    bool ok = false;
    std::vector<std::pair<int, double>> influences;
    glm::dmat4 unbind{1.0};
    // a single node's vertices are taken back from where they are drawn instead: the scene
    // keeps one world matrix for a node that the stream places twice
    std::optional<glm::dmat4> unskin;
    glm::dmat3 moved{0.0};
};

// The weighting of the vertices of matrix source `source` (-1: model space), its joints added.
weighting weightingof(skinbuild& s, int source);

// The skin over `nodes` (the glTF nodes of skin joints `used`, with their inverse bind
// matrices); gives its index.
int addskin(gltfbuild& b, const skinbuild& skin, const std::vector<int>& used,
            const std::vector<int>& nodes, const std::string& name);

} // namespace tavrik::ds
